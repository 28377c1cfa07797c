<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>uCanMonitor</name>
    <message>
        <source>状态监控</source>
        <translation>Status monitor</translation>
    </message>
</context>
<context>
    <name>uCanStatusText</name>
    <message>
        <source>状态监控</source>
        <translation>Status monitor</translation>
    </message>
    <message>
        <source>CAN1发送缓冲区</source>
        <translation>CAN1 send buffer</translation>
    </message>
    <message>
        <source>CAN1接收缓冲区</source>
        <translation>CAN1 receive buffer</translation>
    </message>
    <message>
        <source>CAN1接收过滤帧数量</source>
        <translation>CAN1 filtered frames received</translation>
    </message>
    <message>
        <source>CAN1接收包数量</source>
        <translation>CAN1 packets received</translation>
    </message>
    <message>
        <source>CAN1发送包数量</source>
        <translation>CAN1 packets sent</translation>
    </message>
    <message>
        <source>CAN1 socketA连接状态</source>
        <translation>CAN1 socket A connection</translation>
    </message>
    <message>
        <source>CAN1 socketB连接状态</source>
        <translation>CAN1 socket B connection</translation>
    </message>
    <message>
        <source>CAN2发送缓冲区</source>
        <translation>CAN2 send buffer</translation>
    </message>
    <message>
        <source>CAN2接收缓冲区</source>
        <translation>CAN2 receive buffer</translation>
    </message>
    <message>
        <source>CAN2接收过滤帧数量</source>
        <translation>CAN2 filtered frames received</translation>
    </message>
    <message>
        <source>CAN2接收包数量</source>
        <translation>CAN2 packets received</translation>
    </message>
    <message>
        <source>CAN2发送包数量</source>
        <translation>CAN2 packets sent</translation>
    </message>
    <message>
        <source>CAN2 socketA连接状态</source>
        <translation>CAN2 socket A connection</translation>
    </message>
    <message>
        <source>CAN2 socketB连接状态</source>
        <translation>CAN2 socket B connection</translation>
    </message>
    <message>
        <source>串口发送缓冲区</source>
        <translation>Serial send buffer</translation>
    </message>
    <message>
        <source>串口接收缓冲区</source>
        <translation>Serial receive buffer</translation>
    </message>
    <message>
        <source>串口接收数据长度</source>
        <translation>Serial bytes received</translation>
    </message>
    <message>
        <source>串口发送数据长度</source>
        <translation>Serial bytes sent</translation>
    </message>
    <message>
        <source>串口 socketA连接状态</source>
        <translation>Serial socket A connection</translation>
    </message>
    <message>
        <source>串口 socketB连接状态</source>
        <translation>Serial socket B connection</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>溢出</source>
        <translation>Overflow</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>收到未知CAN状态上报, CMD:%1, Value:%2</source>
        <translation>Unknown CAN status report received, CMD:%1, Value:%2</translation>
    </message>
</context>
<context>
    <name>uCmdExec</name>
    <message>
        <source>%1出错: %2</source>
        <translation>%1 failed: %2</translation>
    </message>
    <message>
        <source>%1出错</source>
        <translation>%1 failed</translation>
    </message>
    <message>
        <source>读取参数</source>
        <translation>Reading parameters</translation>
    </message>
    <message>
        <source>读取分类参数</source>
        <translation>Reading a category</translation>
    </message>
    <message>
        <source>显示查询结果</source>
        <translation>Showing query results</translation>
    </message>
    <message>
        <source>保存参数</source>
        <translation>Saving parameters</translation>
    </message>
    <message>
        <source>参数未保存: 设备列表已刷新, 请重新读取设备参数</source>
        <translation>Parameters not saved: the device list was refreshed, please read the device parameters again</translation>
    </message>
    <message>
        <source>发送管理命令</source>
        <translation>Sending a management command</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Sending</translation>
    </message>
    <message>
        <source>含有无法发送的字符 &quot;%1&quot;</source>
        <translation>holds the character &quot;%1&quot;, which cannot be sent</translation>
    </message>
    <message>
        <source>参数未保存: %1[%2] 的值含有无法发送的字符 &quot;%3&quot;, 模块只接受单字节字符</source>
        <translation>Parameter not saved: the value of %1[%2] holds the character &quot;%3&quot;, which cannot be sent; modules take single-byte characters only</translation>
    </message>
    <message>
        <source>未从设备读取</source>
        <translation>not read from the device</translation>
    </message>
    <message>
        <source>参数未保存: [%1] 的 %2 未从设备读取, 保存会用默认值覆盖设备的设置; 请先读取参数</source>
        <translation>Parameter not saved: %2 of [%1] not read from the device; saving would overwrite its settings with defaults. Read the parameters first</translation>
    </message>
</context>
<context>
    <name>uDevFwUp</name>
    <message>
        <source>正在升级，关闭窗口将中止升级。确定关闭吗？</source>
        <translation>An upgrade is running; closing the window ends it. Close anyway?</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Firmware upgrade</translation>
    </message>
    <message>
        <source>升级完成</source>
        <translation>Upgrade complete</translation>
    </message>
    <message>
        <source>升级失败</source>
        <translation>Upgrade failed</translation>
    </message>
    <message>
        <source>请指定正确的文件</source>
        <translation>Please choose a valid file</translation>
    </message>
    <message>
        <source>选择固件文件</source>
        <translation>Choose firmware file</translation>
    </message>
    <message>
        <source>开始升级</source>
        <translation>Start upgrade</translation>
    </message>
    <message>
        <source>不验证MAC</source>
        <translation>Do not check MAC</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>设备MAC:</source>
        <translation>Device MAC:</translation>
    </message>
    <message>
        <source>设备IP:</source>
        <translation>Device IP:</translation>
    </message>
    <message>
        <source>本机IP:</source>
        <translation>Local IP:</translation>
    </message>
    <message>
        <source>固件路径:</source>
        <translation>Firmware file:</translation>
    </message>
    <message>
        <source>升级服务未能启动(端口9/67/69), 原因见主窗口日志</source>
        <translation>The upgrade service did not start (ports 9/67/69), see the main window log</translation>
    </message>
</context>
<context>
    <name>uDevListModel</name>
    <message>
        <source>不可达</source>
        <translation>Unreachable</translation>
    </message>
    <message>
        <source>已选中</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>未选中</source>
        <translation>Not selected</translation>
    </message>
    <message>
        <source>选中</source>
        <translation>Sel.</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
</context>
<context>
    <name>uDevListPanel</name>
    <message>
        <source>设备列表</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>All</translation>
    </message>
    <message>
        <source>反选</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>自动单选</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>查找设备</source>
        <translation>Find device</translation>
    </message>
    <message>
        <source>查找设备：IP、名称、MAC 或版本（Enter 查找下一个）</source>
        <translation>Find a device: IP, name, MAC or version (Enter finds the next)</translation>
    </message>
    <message>
        <source>查找设备 ...</source>
        <translation>Find device ...</translation>
    </message>
    <message>
        <source>本系统不允许发送 ICMP 回显（ping），无法检测设备是否可达；设备仍可操作。如需检测，请以具有 CAP_NET_RAW 权限的方式运行，或允许本用户组使用 ICMP：</source>
        <translation>This system does not allow sending ICMP echo (ping), so reachability cannot be checked; the devices can still be used. To check it, run with the CAP_NET_RAW capability or allow ICMP for this group: </translation>
    </message>
    <message>
        <source>此设备和PC不在同一网段,无法操作:<byte value="xd"/>
[%1,%2,%3]</source>
        <translation>This device is not in the same subnet as the PC and cannot be used:<byte value="xd"/>
[%1,%2,%3]</translation>
    </message>
    <message>
        <source>设备IP不是有效的IPv4地址,无法打开网页:<byte value="xd"/>
[%1,%2,%3]</source>
        <translation>The device address is no plain IPv4 address; its web page is not opened:<byte value="xd"/>
[%1,%2,%3]</translation>
    </message>
</context>
<context>
    <name>uDevPopup</name>
    <message>
        <source>设备 %1</source>
        <translation>Device %1</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>关闭（下次弹出在另一侧）</source>
        <translation>Close (the next one opens on the other side)</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>打开网页</source>
        <translation>Open web page</translation>
    </message>
    <message>
        <source>恢复出厂</source>
        <translation>Factory reset</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Firmware upgrade</translation>
    </message>
</context>
<context>
    <name>uDevice</name>
    <message>
        <source>从设备[ %1 ]读取到的参数 : </source>
        <translation>Parameters read from device [ %1 ] : </translation>
    </message>
    <message>
        <source>没有选中设备</source>
        <translation>No device selected</translation>
    </message>
    <message>
        <source>选中 [ %1 ] 共 1 个设备</source>
        <translation>Selected [ %1 ], 1 device</translation>
    </message>
    <message>
        <source>选中 [ %1 .. %2 ] 共 %3 个设备</source>
        <translation>Selected [ %1 .. %2 ], %3 devices</translation>
    </message>
    <message>
        <source>,操作会对所有选中的设备生效。修改参数后需重启。</source>
        <translation>; actions apply to every selected device. Restart after changing parameters.</translation>
    </message>
</context>
<context>
    <name>uExportGroup</name>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>导出内容</source>
        <translation>Export contents</translation>
    </message>
    <message>
        <source>指定文件名:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>执行导出</source>
        <translation>Export now</translation>
    </message>
    <message>
        <source>导出失败: %1</source>
        <translation>Export failed: %1</translation>
    </message>
</context>
<context>
    <name>uExportImport</name>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
</context>
<context>
    <name>uFileGroupStyle</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>uFwUpRun</name>
    <message>
        <source>1. 进入升级状态%1</source>
        <translation>1. Enter upgrade mode%1</translation>
    </message>
    <message>
        <source>2. 验证升级信息%1</source>
        <translation>2. Check upgrade data%1</translation>
    </message>
    <message>
        <source>3. 传输固件%1</source>
        <translation>3. Transfer firmware%1</translation>
    </message>
    <message>
        <source>升级服务无法启动(端口9、67、69被占用或无权限)</source>
        <translation>The upgrade service cannot start (ports 9, 67, 69 in use or not permitted)</translation>
    </message>
    <message>
        <source>设备MAC无效(应为12位十六进制数)</source>
        <translation>Invalid device MAC (12 hexadecimal digits expected)</translation>
    </message>
    <message>
        <source>设备IP无效</source>
        <translation>Invalid device IP</translation>
    </message>
    <message>
        <source>本机IP无效</source>
        <translation>Invalid local IP</translation>
    </message>
    <message>
        <source>固件文件不存在</source>
        <translation>The firmware file does not exist</translation>
    </message>
    <message>
        <source>该设备IP已在另一个升级窗口中</source>
        <translation>This device IP is already in another upgrade window</translation>
    </message>
    <message>
        <source>固件文件无法读取</source>
        <translation>The firmware file cannot be read</translation>
    </message>
    <message>
        <source>固件文件不足4字节</source>
        <translation>The firmware file is shorter than 4 bytes</translation>
    </message>
    <message>
        <source>MAC不匹配</source>
        <translation>MAC mismatch</translation>
    </message>
    <message>
        <source>标识不匹配</source>
        <translation>Identifier mismatch</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>succeeded</translation>
    </message>
    <message>
        <source>请耐心等待...</source>
        <translation>please wait...</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>超过%1s,失败</source>
        <translation>over %1 s, failed</translation>
    </message>
    <message>
        <source>%1s,请稍等</source>
        <translation>%1 s, please wait</translation>
    </message>
</context>
<context>
    <name>uFwUpSvr</name>
    <message>
        <source>已中止向 %1 传送固件</source>
        <translation>Firmware transfer to %1 ended</translation>
    </message>
    <message>
        <source>端口被占用<byte value="xd"/>
端口号: %1<byte value="xd"/>
进程ID: %2<byte value="xd"/>
路径: %3</source>
        <translation>Port in use<byte value="xd"/>
Port: %1<byte value="xd"/>
Process ID: %2<byte value="xd"/>
Path: %3</translation>
    </message>
    <message>
        <source>%1:%2 -&gt; %3:%4 发送失败</source>
        <translation>%1:%2 -&gt; %3:%4 sending failed</translation>
    </message>
    <message>
        <source>%1:%2 请求文件 %3</source>
        <translation>%1:%2 requests file %3</translation>
    </message>
    <message>
        <source>%1:%2 固件升级 %3</source>
        <translation>%1:%2 firmware upgrade %3</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>succeeded</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
</context>
<context>
    <name>uImportGroup</name>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>选择导入文件:</source>
        <translation>Import file:</translation>
    </message>
    <message>
        <source>执行导入</source>
        <translation>Import now</translation>
    </message>
    <message>
        <source>导入内容</source>
        <translation>Import contents</translation>
    </message>
    <message>
        <source>导入失败: %1</source>
        <translation>Import failed: %1</translation>
    </message>
</context>
<context>
    <name>uLogPane</name>
    <message>
        <source>…… 较早的 %1 条日志已删除 (日志最多保留约 %2 MiB) ……</source>
        <translation>…… %1 older log entries removed (the log keeps about %2 MiB) ……</translation>
    </message>
</context>
<context>
    <name>uLogView</name>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Ctrl+Delete 清空日志</source>
        <translation>Ctrl+Delete clears the log</translation>
    </message>
</context>
<context>
    <name>uMain</name>
    <message>
        <source>主分隔条</source>
        <translation>Main splitter</translation>
    </message>
    <message>
        <source>参数及操作区</source>
        <translation>Parameters and actions</translation>
    </message>
    <message>
        <source>参数与状态分隔条</source>
        <translation>Parameters and status splitter</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>日志分隔条</source>
        <translation>Log splitter</translation>
    </message>
    <message>
        <source>本机IP</source>
        <translation>Local IP</translation>
    </message>
    <message>
        <source>搜索设备出错: %1</source>
        <translation>Searching for devices failed: %1</translation>
    </message>
    <message>
        <source>搜索设备出错</source>
        <translation>Searching for devices failed</translation>
    </message>
    <message>
        <source>搜索被拒绝: %1</source>
        <translation>Search refused: %1</translation>
    </message>
</context>
<context>
    <name>uMainToolBar</name>
    <message>
        <source>工具栏</source>
        <translation>Tool bar</translation>
    </message>
    <message>
        <source>通过网络操作</source>
        <translation>Via network</translation>
    </message>
    <message>
        <source>通过串口操作</source>
        <translation>Via serial port</translation>
    </message>
    <message>
        <source>刷新设备列表</source>
        <translation>Refresh devices</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>进入配置状态</source>
        <translation>Enter config mode</translation>
    </message>
    <message>
        <source>读取参数</source>
        <translation>Read parameters</translation>
    </message>
    <message>
        <source>退出配置状态</source>
        <translation>Leave config mode</translation>
    </message>
    <message>
        <source>手动固件升级</source>
        <translation>Firmware upgrade</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>设置搜索参数</source>
        <translation>Search settings</translation>
    </message>
    <message>
        <source>刷新设备列表 (F5)；设置搜索参数 (Ctrl+F5)</source>
        <translation>Refresh devices (F5); search settings (Ctrl+F5)</translation>
    </message>
    <message>
        <source>设置串口参数</source>
        <translation>Serial port settings</translation>
    </message>
    <message>
        <source>打开/关闭串口；设置串口参数 (Ctrl+F6)</source>
        <translation>Open/close the serial port; serial port settings (Ctrl+F6)</translation>
    </message>
</context>
<context>
    <name>uMgrToolBar</name>
    <message>
        <source>重启</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>恢复出厂设置</source>
        <translation>Factory reset</translation>
    </message>
    <message>
        <source>查MAC</source>
        <translation>Get MAC</translation>
    </message>
    <message>
        <source>查版本号</source>
        <translation>Get version</translation>
    </message>
    <message>
        <source>管理命令</source>
        <translation>Management commands</translation>
    </message>
</context>
<context>
    <name>uParamGrid</name>
    <message>
        <source>参数区</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>参数数据库未打开</source>
        <translation>The parameter database is not open</translation>
    </message>
    <message>
        <source>参数区 -- 请勾选要导出的参数</source>
        <translation>Parameters -- tick the parameters to export</translation>
    </message>
</context>
<context>
    <name>uParamGridModel</name>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>uSaveJob</name>
    <message>
        <source>发送失败</source>
        <translation>sending failed</translation>
    </message>
    <message>
        <source>超时未收到回复</source>
        <translation>no answer within the time limit</translation>
    </message>
</context>
<context>
    <name>uSearchSettings</name>
    <message>
        <source>设置搜索参数</source>
        <translation>Search settings</translation>
    </message>
    <message>
        <source>搜索字</source>
        <translation>Search word</translation>
    </message>
    <message>
        <source>默认搜索字为：%1（区分大小写）</source>
        <translation>Default search word: %1 (case-sensitive)</translation>
    </message>
    <message>
        <source>端口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>默认端口号为：%1</source>
        <translation>Default port: %1</translation>
    </message>
    <message>
        <source>端口号 %1 无效: 必须是 1 到 65535 之间的整数; 仍使用端口 %2</source>
        <translation>Port number %1 is invalid: it must be a whole number from 1 to 65535; port %2 stays in use</translation>
    </message>
</context>
<context>
    <name>uSendBox</name>
    <message>
        <source>发送(Ctrl+Enter)</source>
        <translation>Send (Ctrl+Enter)</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>发送内容</source>
        <translation>Text to send</translation>
    </message>
    <message>
        <source>Ctrl+Enter 发送</source>
        <translation>Ctrl+Enter sends</translation>
    </message>
</context>
<context>
    <name>uSerialMode</name>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>进入配置状态</source>
        <translation>Enter config mode</translation>
    </message>
    <message>
        <source>读取参数</source>
        <translation>Read parameters</translation>
    </message>
    <message>
        <source>退出配置状态</source>
        <translation>Leave config mode</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
</context>
<context>
    <name>uSerialSettings</name>
    <message>
        <source>设置串口参数</source>
        <translation>Serial port settings</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port name</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>数据位</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>流   控</source>
        <translation>Flow control</translation>
    </message>
</context>
<context>
    <name>uSession</name>
    <message>
        <source>切换通信方式</source>
        <translation>Switching the transport</translation>
    </message>
    <message>
        <source>未收到回复</source>
        <translation>no answer received</translation>
    </message>
    <message>
        <source>查询失败-%1-[%2]</source>
        <translation>Query failed-%1-[%2]</translation>
    </message>
    <message>
        <source>查询成功-%1-[%2]</source>
        <translation>Query succeeded-%1-[%2]</translation>
    </message>
    <message>
        <source>设置失败-%1-[%2]</source>
        <translation>Setting failed-%1-[%2]</translation>
    </message>
    <message>
        <source>设置成功-%1-[%2]</source>
        <translation>Setting succeeded-%1-[%2]</translation>
    </message>
    <message>
        <source>读取参数被拒绝: 正在发送命令或处理回复，请稍后再试</source>
        <translation>Reading parameters refused: commands are being sent or replies handled, please try again later</translation>
    </message>
    <message>
        <source>读取参数失败: 参数数据库未打开</source>
        <translation>Reading parameters failed: the parameter database is not open</translation>
    </message>
    <message>
        <source>读取参数失败: %1</source>
        <translation>Reading parameters failed: %1</translation>
    </message>
    <message>
        <source>设置失败-%1-[%2]: %3</source>
        <translation>Setting failed-%1-[%2]: %3</translation>
    </message>
</context>
<context>
    <name>uStepBar</name>
    <message>
        <source>升级步骤</source>
        <translation>Upgrade steps</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
</context>
<context>
    <name>uTRX</name>
    <message>
        <source>%1被拒绝: 正在发送命令或处理回复，请稍后再试</source>
        <translation>%1 refused: commands are being sent or replies handled, please try again later</translation>
    </message>
    <message>
        <source>批量发送</source>
        <translation>Batch sending</translation>
    </message>
    <message>
        <source>未发送: 文本含有无法按单字节发送的字符 &quot;%1&quot;</source>
        <translation>Not sent: the text holds the character &quot;%1&quot;, which cannot be sent as a single byte</translation>
    </message>
    <message>
        <source>设备列表已达上限 %1 个设备, 本次搜索已丢弃 %2 个应答 (之后的应答也将丢弃; 上限见 Cfg.ini 的 [Search] MaxDevices)</source>
        <translation>The device list is full at %1 devices: %2 answers of this search were dropped (later ones are dropped too; the limit is [Search] MaxDevices in Cfg.ini)</translation>
    </message>
</context>
<context>
    <name>uUartTrx</name>
    <message>
        <source>下列参数修改后,需重启才能生效。</source>
        <translation>The following parameters take effect after a restart.</translation>
    </message>
    <message>
        <source>串口收到的一行超过 %1 字节仍没有行尾, 多出的部分已丢弃</source>
        <translation>A line received on the serial port passed %1 bytes without a line end: the rest of it was dropped</translation>
    </message>
</context>
<context>
    <name>uUdpSvr</name>
    <message>
        <source>本机IP:<byte value="xd"/>
%1<byte value="xd"/>
</source>
        <translation>Local IP:<byte value="xd"/>
%1<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>UDP端口被占用<byte value="xd"/>
端口号: %1<byte value="xd"/>
进程ID: %2<byte value="xd"/>
路径: %3</source>
        <translation>UDP port in use<byte value="xd"/>
Port: %1<byte value="xd"/>
Process ID: %2<byte value="xd"/>
Path: %3</translation>
    </message>
    <message>
        <source>发送失败: %1</source>
        <translation>Sending failed: %1</translation>
    </message>
    <message>
        <source>接收错误: %1</source>
        <translation>Receive error: %1</translation>
    </message>
    <message>
        <source>接收的数据报超过 %1 字节的接收缓冲区, 已丢弃: %2:%3 &lt;- %4:%5</source>
        <translation>A datagram larger than the %1-byte receive buffer was dropped: %2:%3 &lt;- %4:%5</translation>
    </message>
    <message>
        <source>未发送: 文本含有无法按单字节发送的字符 &quot;%1&quot;</source>
        <translation>Not sent: the text holds the character &quot;%1&quot;, which cannot be sent as a single byte</translation>
    </message>
    <message>
        <source> …(共 %1 字节, 只记录前 %2 字节)</source>
        <translation> …(%1 bytes in all, only the first %2 logged)</translation>
    </message>
</context>
<context>
    <name>uUdpTrx</name>
    <message>
        <source>搜索设备</source>
        <translation>Searching for devices</translation>
    </message>
</context>
<context>
    <name>uUiDebug</name>
    <message>
        <source>查找控件:</source>
        <translation>Find control:</translation>
    </message>
    <message>
        <source>查找控件</source>
        <translation>Find control</translation>
    </message>
    <message>
        <source>控件与属性</source>
        <translation>Controls and properties</translation>
    </message>
    <message>
        <source>控件树</source>
        <translation>Control tree</translation>
    </message>
    <message>
        <source>类</source>
        <translation>Class</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>可见</source>
        <translation>Visible</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>属性</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>是</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>no</translation>
    </message>
</context>
<context>
    <name>uWorkbenchApp</name>
    <message>
        <source>Vireo 配置工作台</source>
        <translation>Vireo configuration workbench</translation>
    </message>
    <message>
        <source>未处理的错误: %1</source>
        <translation>Unhandled error: %1</translation>
    </message>
    <message>
        <source>命令库：%1（%2 条命令）</source>
        <translation>Catalogue: %1 (%2 commands)</translation>
    </message>
    <message>
        <source>命令库：%1</source>
        <translation>Catalogue: %1</translation>
    </message>
    <message>
        <source>工作目录中的命令库优先，未使用：%1</source>
        <translation>The catalogue in the working folder comes first; not used: %1</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
</context>
</TS>
