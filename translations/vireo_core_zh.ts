<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>uBackupIndex</name>
    <message>
        <source>&quot;%1&quot; is missing or not a text</source>
        <translation>&quot;%1&quot; 缺失或不是文本</translation>
    </message>
    <message>
        <source>not JSON (%1 at byte %2)</source>
        <translation>不是 JSON (第 %2 字节处: %1)</translation>
    </message>
    <message>
        <source>not a backup index (no JSON object)</source>
        <translation>不是备份索引 (没有 JSON 对象)</translation>
    </message>
    <message>
        <source>not a backup index of format %1</source>
        <translation>不是格式 %1 的备份索引</translation>
    </message>
    <message>
        <source>not a backup index (no list of modules)</source>
        <translation>不是备份索引 (没有模块列表)</translation>
    </message>
    <message>
        <source>module %1: </source>
        <translation>模块 %1: </translation>
    </message>
    <message>
        <source>not a JSON object</source>
        <translation>不是 JSON 对象</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no MAC</source>
        <translation>&quot;%1&quot; 不是 MAC 地址</translation>
    </message>
    <message>
        <source>MAC %1 is listed twice</source>
        <translation>MAC %1 重复列出</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a file name of the folder</source>
        <translation>&quot;%1&quot; 不是该文件夹中的文件名</translation>
    </message>
    <message>
        <source>file %1 is listed twice</source>
        <translation>文件 %1 重复列出</translation>
    </message>
    <message>
        <source>&quot;status&quot; must be ok or failed</source>
        <translation>&quot;status&quot; 必须是 ok 或 failed</translation>
    </message>
    <message>
        <source>&quot;read&quot; is not a list</source>
        <translation>&quot;read&quot; 不是列表</translation>
    </message>
    <message>
        <source>&quot;read&quot; holds something other than command words</source>
        <translation>&quot;read&quot; 含有命令字以外的内容</translation>
    </message>
    <message>
        <source>&quot;failed&quot; is not a list</source>
        <translation>&quot;failed&quot; 不是列表</translation>
    </message>
    <message>
        <source>&quot;failed&quot; holds something other than {cmd, why}</source>
        <translation>&quot;failed&quot; 含有 {cmd, why} 以外的内容</translation>
    </message>
    <message>
        <source>%1 is larger than %2 bytes</source>
        <translation>%1 大于 %2 字节</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1: %2</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1: %2</translation>
    </message>
</context>
<context>
    <name>uComm</name>
    <message>
        <source>port already open</source>
        <translation>串口已打开</translation>
    </message>
</context>
<context>
    <name>uFwFile</name>
    <message>
        <source>the file became shorter than %1 bytes while it was served</source>
        <translation>传送期间文件变得短于 %1 字节</translation>
    </message>
</context>
<context>
    <name>uParamFile</name>
    <message>
        <source>no file name given</source>
        <translation>未指定文件名</translation>
    </message>
    <message>
        <source>cannot write %1: it is a folder</source>
        <translation>无法写入 %1: 这是一个文件夹</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1: %2</translation>
    </message>
    <message>
        <source>the file is neither UTF-16 nor UTF-8 text</source>
        <translation>文件既不是 UTF-16 也不是 UTF-8 文本</translation>
    </message>
    <message>
        <source>the file is not valid UTF-16 text</source>
        <translation>文件不是有效的 UTF-16 文本</translation>
    </message>
    <message>
        <source>cannot read %1: it is a folder</source>
        <translation>无法读取 %1: 这是一个文件夹</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1: %2</translation>
    </message>
</context>
<context>
    <name>uProgressReader</name>
    <message>
        <source>the upgrade was cancelled</source>
        <translation>升级已取消</translation>
    </message>
</context>
<context>
    <name>uRawBootp</name>
    <message>
        <source>no interface holds %1</source>
        <translation>没有网络接口拥有地址 %1</translation>
    </message>
    <message>
        <source>packet socket: %1 (needs root or CAP_NET_RAW)</source>
        <translation>数据包套接字: %1 (需要 root 或 CAP_NET_RAW 权限)</translation>
    </message>
    <message>
        <source>packet send: %1</source>
        <translation>数据包发送: %1</translation>
    </message>
    <message>
        <source>packet sockets need Linux</source>
        <translation>数据包套接字仅在 Linux 上可用</translation>
    </message>
</context>
<context>
    <name>uRestorePlan</name>
    <message>
        <source>no listed module is %1</source>
        <translation>列表中没有设备 %1</translation>
    </message>
    <message>
        <source>the file name holds no MAC</source>
        <translation>文件名中没有 MAC 地址</translation>
    </message>
    <message>
        <source>a newer backup of %1 is %2</source>
        <translation>%1 有更新的备份 %2</translation>
    </message>
    <message>
        <source>no listed module has MAC %1</source>
        <translation>列表中没有 MAC 为 %1 的设备</translation>
    </message>
    <message>
        <source>module %1 was not asked for</source>
        <translation>未要求恢复设备 %1</translation>
    </message>
    <message>
        <source>no backup file of %1</source>
        <translation>没有 %1 的备份文件</translation>
    </message>
    <message>
        <source>the file name holds no MAC, so it cannot be told which module it is for</source>
        <translation>文件名中没有 MAC 地址, 无法确定它属于哪台设备</translation>
    </message>
    <message>
        <source>the file is for %1, the module has MAC %2</source>
        <translation>文件属于 %1, 而该设备的 MAC 为 %2</translation>
    </message>
    <message>
        <source>the file&apos;s MAC line names %1, not %2</source>
        <translation>文件中的 MAC 行为 %1, 而不是 %2</translation>
    </message>
</context>
<context>
    <name>uSession</name>
    <message>
        <source>no serial port</source>
        <translation>没有串口</translation>
    </message>
    <message>
        <source>serial port %1 is not open</source>
        <translation>串口 %1 未打开</translation>
    </message>
</context>
<context>
    <name>uTftpTransfer</name>
    <message>
        <source>cannot open transfer socket: %1</source>
        <translation>无法打开传送套接字: %1</translation>
    </message>
    <message>
        <source>cannot reach peer</source>
        <translation>无法连接对方</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>已取消</translation>
    </message>
    <message>
        <source>cannot set socket time-out</source>
        <translation>无法设置套接字超时</translation>
    </message>
    <message>
        <source>no acknowledgement of the options</source>
        <translation>对方未确认选项</translation>
    </message>
    <message>
        <source>peer unreachable</source>
        <translation>对方不可达</translation>
    </message>
    <message>
        <source>peer refused the options (error %1)</source>
        <translation>对方拒绝了选项 (错误 %1)</translation>
    </message>
    <message>
        <source>file read error at block %1%2</source>
        <translation>读取文件出错, 块 %1%2</translation>
    </message>
    <message>
        <source>send failed</source>
        <translation>发送失败</translation>
    </message>
    <message>
        <source>timed out at block %1</source>
        <translation>块 %1 超时</translation>
    </message>
    <message>
        <source>peer ended the transfer (error %1)</source>
        <translation>对方中止了传送 (错误 %1)</translation>
    </message>
</context>
<context>
    <name>uUdpSvr</name>
    <message>
        <source>UDP port %1 is held by process %2 (%3)</source>
        <translation>UDP 端口 %1 已被进程 %2 (%3) 占用</translation>
    </message>
    <message>
        <source>cannot bind %1:%2: %3%4</source>
        <translation>无法绑定 %1:%2: %3%4</translation>
    </message>
    <message>
        <source>the text holds a character that no byte can carry (U+%1)</source>
        <translation>文本含有无法用单字节表示的字符 (U+%1)</translation>
    </message>
    <message>
        <source>send from %1:%2 to %3:%4 not made: the connection-reset control failed</source>
        <translation>未从 %1:%2 发送到 %3:%4: 连接重置控制失败</translation>
    </message>
    <message>
        <source>send from %1:%2 to %3:%4 failed: %5</source>
        <translation>从 %1:%2 发送到 %3:%4 失败: %5</translation>
    </message>
</context>
</TS>
