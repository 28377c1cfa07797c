<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TAddressDlg</name>
    <message>
        <source>预览(&amp;V)</source>
        <translation>Pre&amp;view</translation>
    </message>
    <message>
        <source>开始设置(&amp;S)</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>停止(&amp;T)</source>
        <translation>S&amp;top</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>批量设置IP</source>
        <translation>Sequential IP addresses</translation>
    </message>
    <message>
        <source>起始IP(&amp;I):</source>
        <translation>Start &amp;IP:</translation>
    </message>
    <message>
        <source>子网掩码(&amp;M):</source>
        <translation>Subnet &amp;mask:</translation>
    </message>
    <message>
        <source>网关(&amp;G):</source>
        <translation>&amp;Gateway:</translation>
    </message>
    <message>
        <source>分配顺序(&amp;O):</source>
        <translation>&amp;Order:</translation>
    </message>
    <message>
        <source>出错时(&amp;E):</source>
        <translation>On &amp;error:</translation>
    </message>
    <message>
        <source>起始IP</source>
        <translation>Start IP</translation>
    </message>
    <message>
        <source>子网掩码</source>
        <translation>Subnet mask</translation>
    </message>
    <message>
        <source>网关</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>分配顺序</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>按列表顺序</source>
        <translation>List order</translation>
    </message>
    <message>
        <source>按MAC顺序</source>
        <translation>MAC order</translation>
    </message>
    <message>
        <source>出错时</source>
        <translation>On error</translation>
    </message>
    <message>
        <source>继续设置其余设备</source>
        <translation>Go on with the other devices</translation>
    </message>
    <message>
        <source>停止设置</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>分配预览</source>
        <translation>Address preview</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>当前IP</source>
        <translation>Current IP</translation>
    </message>
    <message>
        <source>新IP</source>
        <translation>New IP</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>开始设置</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在设置...</source>
        <translation>Setting...</translation>
    </message>
    <message>
        <source>参数库中没有设置IP的命令: %1</source>
        <translation>The catalogue has no command that sets the IP: %1</translation>
    </message>
    <message>
        <source>没有选中设备</source>
        <translation>No device selected</translation>
    </message>
    <message>
        <source>正在查找设备...</source>
        <translation>Looking for the devices...</translation>
    </message>
    <message>
        <source>批量设置IP: 选中设备的地址上另有 %1 台设备应答, 一并分配</source>
        <translation>Sequential IP addresses: %1 more device(s) answer at the selected devices&apos; addresses and are included</translation>
    </message>
    <message>
        <source>共 %1 台设备; 填好起始IP、子网掩码和网关后预览</source>
        <translation>%1 device(s); fill in the start IP, subnet mask and gateway, then preview</translation>
    </message>
    <message>
        <source>%1 没有回复 %2 的当前值(%3), 请填写子网掩码和网关</source>
        <translation>%1 did not report its %2 values (%3); fill in the subnet mask and gateway</translation>
    </message>
    <message>
        <source>无回复</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>参数已改动, 请重新预览</source>
        <translation>The values changed; preview again</translation>
    </message>
    <message>
        <source>正在检查地址是否已被占用...</source>
        <translation>Checking whether the addresses are taken...</translation>
    </message>
    <message>
        <source>无法分配: %1</source>
        <translation>No plan: %1</translation>
    </message>
    <message>
        <source>跳过: %1</source>
        <translation>Skipped: %1</translation>
    </message>
    <message>
        <source>保持原地址</source>
        <translation>Keeps its address</translation>
    </message>
    <message>
        <source>%1 台设备将分配 %2 到 %3 (掩码 %4, 网关 %5), 跳过 %6 个地址</source>
        <translation>%1 device(s) get %2 to %3 (mask %4, gateway %5), %6 address(es) skipped</translation>
    </message>
    <message>
        <source>将为 %1 台设备保存新的IP并重启设备, 继续吗?</source>
        <translation>Save the new IP to %1 device(s) and restart them?</translation>
    </message>
    <message>
        <source>无法开始设置</source>
        <translation>Cannot start</translation>
    </message>
    <message>
        <source>设置结果</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>批量设置IP: 开始为 %1 台设备设置IP</source>
        <translation>Sequential IP addresses: setting the IP of %1 device(s)</translation>
    </message>
    <message>
        <source>正在设置 %1 台设备...</source>
        <translation>Setting %1 device(s)...</translation>
    </message>
    <message>
        <source>成功 (%1 秒)</source>
        <translation>Succeeded (%1 s)</translation>
    </message>
    <message>
        <source>未设置</source>
        <translation>Not attempted</translation>
    </message>
    <message>
        <source>失败: %1 没有应答</source>
        <translation>Failed: no answer at %1</translation>
    </message>
    <message>
        <source>失败: %1 上应答的是 %2, 不是本设备</source>
        <translation>Failed: %2 answers at %1, not this device</translation>
    </message>
    <message>
        <source>失败: %1 没有回复 %2</source>
        <translation>Failed: no reply at %1 to %2</translation>
    </message>
    <message>
        <source>失败: 设备拒绝 %1: %2</source>
        <translation>Failed: the device refused %1: %2</translation>
    </message>
    <message>
        <source>失败: 已保存, 但重启没有成功(%1); 下次重启后才会使用 %2</source>
        <translation>Failed: saved, but the restart did not succeed (%1); it uses %2 only after its next restart</translation>
    </message>
    <message>
        <source>失败: 已保存并重启, 但 %1 毫秒内在 %2 没有应答(原地址 %3)</source>
        <translation>Failed: saved and restarted, but no answer at %2 within %1 ms (was at %3)</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>批量设置IP: %1 %2 -&gt; %3: %4</source>
        <translation>Sequential IP addresses: %1 %2 -&gt; %3: %4</translation>
    </message>
    <message>
        <source>设置结束: %1 台成功, %2 台失败或未设置</source>
        <translation>Done: %1 succeeded, %2 failed or not attempted</translation>
    </message>
    <message>
        <source>批量设置IP: %1</source>
        <translation>Sequential IP addresses: %1</translation>
    </message>
    <message>
        <source>正在设置IP, 停止设置并关闭窗口吗? (正在设置的设备可能已保存新地址)</source>
        <translation>Addresses are being set. Stop and close the window? (The device being set may have saved its new address already)</translation>
    </message>
</context>
<context>
    <name>TBackupDialog</name>
    <message>
        <source>备份</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>备份进度</source>
        <translation>Backup progress</translation>
    </message>
    <message>
        <source>备份结果</source>
        <translation>Backup results</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>备份成功-%1-%2: %3 个命令</source>
        <translation>Backed up-%1-%2: %3 commands</translation>
    </message>
    <message>
        <source>备份失败-%1-%2: %3 (已读 %4 个命令, %5 个未读)</source>
        <translation>Backup failed-%1-%2: %3 (%4 commands read, %5 not)</translation>
    </message>
    <message>
        <source>已取消: 已完成的 %1 个模块的备份已保存在 %2</source>
        <translation>Cancelled: the backups of the %1 modules finished are kept in %2</translation>
    </message>
    <message>
        <source>备份结束: %1 个成功, %2 个失败, 文件在 %3</source>
        <translation>Backup done: %1 succeeded, %2 failed, files in %3</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在备份: %1 / %2 个模块已完成, %3 个失败</source>
        <translation>Backing up: %1 of %2 modules done, %3 failed</translation>
    </message>
</context>
<context>
    <name>TCompareDialog</name>
    <message>
        <source>对比</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>显示全部(&amp;A)</source>
        <translation>Show &amp;all</translation>
    </message>
    <message>
        <source>显示全部</source>
        <translation>Show all</translation>
    </message>
    <message>
        <source>对比结果</source>
        <translation>Comparison</translation>
    </message>
    <message>
        <source>复制到左侧(&amp;L)</source>
        <translation>Copy to the &amp;left</translation>
    </message>
    <message>
        <source>复制到左侧</source>
        <translation>Copy to the left</translation>
    </message>
    <message>
        <source>复制到右侧(&amp;R)</source>
        <translation>Copy to the &amp;right</translation>
    </message>
    <message>
        <source>复制到右侧</source>
        <translation>Copy to the right</translation>
    </message>
    <message>
        <source>确认写入(&amp;W)</source>
        <translation>Confirm &amp;write</translation>
    </message>
    <message>
        <source>确认写入</source>
        <translation>Confirm write</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>%1 个命令不同</source>
        <translation>%1 commands differ</translation>
    </message>
    <message>
        <source>命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Caption</translation>
    </message>
    <message>
        <source>(无)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>将 %1=%2 写入 %3?</source>
        <translation>Write %1=%2 to %3?</translation>
    </message>
</context>
<context>
    <name>TFwUpBatchDlg</name>
    <message>
        <source>浏览(&amp;B)...</source>
        <translation>&amp;Browse...</translation>
    </message>
    <message>
        <source>开始升级(&amp;S)</source>
        <translation>&amp;Start upgrade</translation>
    </message>
    <message>
        <source>重试失败(&amp;R)</source>
        <translation>&amp;Retry failed</translation>
    </message>
    <message>
        <source>停止(&amp;T)</source>
        <translation>S&amp;top</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>批量升级</source>
        <translation>Batch upgrade</translation>
    </message>
    <message>
        <source>升级文件(&amp;F):</source>
        <translation>Firmware &amp;file:</translation>
    </message>
    <message>
        <source>升级文件</source>
        <translation>Firmware file</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>同时升级(&amp;P):</source>
        <translation>In &amp;parallel:</translation>
    </message>
    <message>
        <source>同时升级</source>
        <translation>In parallel</translation>
    </message>
    <message>
        <source> 台</source>
        <translation> modules</translation>
    </message>
    <message>
        <source>升级列表</source>
        <translation>Upgrade list</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>步骤</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>已发送(KB)</source>
        <translation>Sent (KB)</translation>
    </message>
    <message>
        <source>速度(KB/s)</source>
        <translation>Speed (KB/s)</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>用时(秒)</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>开始升级</source>
        <translation>Start upgrade</translation>
    </message>
    <message>
        <source>重试失败</source>
        <translation>Retry failed</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>升级结束: %1 台成功, %2 台失败</source>
        <translation>Upgrade finished: %1 succeeded, %2 failed</translation>
    </message>
    <message>
        <source>选择升级文件</source>
        <translation>Choose the firmware file</translation>
    </message>
    <message>
        <source>升级文件 (*.bin);;所有文件 (*)</source>
        <translation>Firmware files (*.bin);;All files (*)</translation>
    </message>
    <message>
        <source>无法开始升级: %1</source>
        <translation>Cannot start the upgrade: %1</translation>
    </message>
    <message>
        <source>正在升级 %1 台设备, 同时 %2 台</source>
        <translation>Upgrading %1 modules, %2 at a time</translation>
    </message>
    <message>
        <source>无法重试: %1</source>
        <translation>Cannot retry: %1</translation>
    </message>
    <message>
        <source>正在重试失败的设备</source>
        <translation>Retrying the failed modules</translation>
    </message>
    <message>
        <source>升级正在进行, 停止升级并关闭窗口吗?</source>
        <translation>An upgrade is running. Stop it and close the window?</translation>
    </message>
</context>
<context>
    <name>TRangeSearchDlg</name>
    <message>
        <source>开始搜索(&amp;S)</source>
        <translation>&amp;Start search</translation>
    </message>
    <message>
        <source>取消搜索(&amp;X)</source>
        <translation>Cancel search (&amp;X)</translation>
    </message>
    <message>
        <source>添加设备(&amp;A)</source>
        <translation>&amp;Add device</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>范围搜索</source>
        <translation>Range search</translation>
    </message>
    <message>
        <source>地址范围</source>
        <translation>Address ranges</translation>
    </message>
    <message>
        <source>如 192.168.16.0/20, 10.1.1.1-10.1.1.200</source>
        <translation>e.g. 192.168.16.0/20, 10.1.1.1-10.1.1.200</translation>
    </message>
    <message>
        <source>CIDR、起始IP-结束IP 或单个IP, 用逗号或空格分开; 一次最多 65536 个地址(/16)</source>
        <translation>CIDR, first IP-last IP or one IP, separated by commas or blanks; at most 65536 addresses (/16) at a time</translation>
    </message>
    <message>
        <source>定向广播地址</source>
        <translation>Directed broadcast addresses</translation>
    </message>
    <message>
        <source>如 192.168.3.255 (可不填)</source>
        <translation>e.g. 192.168.3.255 (optional)</translation>
    </message>
    <message>
        <source>发送速率</source>
        <translation>Send rate</translation>
    </message>
    <message>
        <source> 包/秒</source>
        <translation> packets/s</translation>
    </message>
    <message>
        <source>搜索进度</source>
        <translation>Search progress</translation>
    </message>
    <message>
        <source>设备IP</source>
        <translation>Device IP</translation>
    </message>
    <message>
        <source>开始搜索</source>
        <translation>Start search</translation>
    </message>
    <message>
        <source>取消搜索</source>
        <translation>Cancel search</translation>
    </message>
    <message>
        <source>添加设备</source>
        <translation>Add device</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>按地址范围搜索</source>
        <translation>Search by address range</translation>
    </message>
    <message>
        <source>地址范围(&amp;R):</source>
        <translation>Address &amp;ranges:</translation>
    </message>
    <message>
        <source>定向广播(&amp;D):</source>
        <translation>&amp;Directed broadcasts:</translation>
    </message>
    <message>
        <source>速率(&amp;P):</source>
        <translation>Rate (&amp;P):</translation>
    </message>
    <message>
        <source>按IP添加设备</source>
        <translation>Add a device by IP</translation>
    </message>
    <message>
        <source>设备IP(&amp;I):</source>
        <translation>Device &amp;IP:</translation>
    </message>
    <message>
        <source>定向广播地址 &quot;%1&quot; 无效</source>
        <translation>Directed broadcast address &quot;%1&quot; is invalid</translation>
    </message>
    <message>
        <source>无法开始搜索: %1</source>
        <translation>Cannot start the search: %1</translation>
    </message>
    <message>
        <source>正在搜索 %1 个地址...</source>
        <translation>Searching %1 addresses...</translation>
    </message>
    <message>
        <source>正在询问 %1...</source>
        <translation>Asking %1...</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 不是有效的IP地址</source>
        <translation>&quot;%1&quot; is not a valid IP address</translation>
    </message>
    <message>
        <source>已发送 %1 / %2, 找到 %3 台设备</source>
        <translation>Sent %1 / %2, %3 devices found</translation>
    </message>
    <message>
        <source>%1 已添加到设备列表</source>
        <translation>%1 added to the device list</translation>
    </message>
    <message>
        <source>%1 已在设备列表中</source>
        <translation>%1 is in the device list</translation>
    </message>
    <message>
        <source>%1 没有应答</source>
        <translation>%1 does not answer</translation>
    </message>
    <message>
        <source>搜索已取消: 已发送 %1 / %2, 找到 %3 台设备</source>
        <translation>Search cancelled: sent %1 / %2, %3 devices found</translation>
    </message>
    <message>
        <source>搜索结束: 找到 %1 台设备</source>
        <translation>Search finished: %1 devices found</translation>
    </message>
</context>
<context>
    <name>TRestoreDialog</name>
    <message>
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>恢复的模块</source>
        <translation>Modules to restore</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>不同的值</source>
        <translation>Differing values</translation>
    </message>
    <message>
        <source>恢复结果</source>
        <translation>Restore results</translation>
    </message>
    <message>
        <source>写入(&amp;W)</source>
        <translation>&amp;Write</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>共 %1 个值与备份不同; 按&quot;写入&quot;写回模块</source>
        <translation>%1 values differ from the backup; press &quot;Write&quot; to write them back</translation>
    </message>
    <message>
        <source>所有模块的值都与备份相同</source>
        <translation>Every module holds the values of its backup</translation>
    </message>
    <message>
        <source>正在写入...</source>
        <translation>Writing...</translation>
    </message>
    <message>
        <source>恢复成功-%1-AT+%2=%3</source>
        <translation>Restored-%1-AT+%2=%3</translation>
    </message>
    <message>
        <source>恢复失败-%1-AT+%2=%3: %4</source>
        <translation>Restore failed-%1-AT+%2=%3: %4</translation>
    </message>
    <message>
        <source>写入结束: %1 行未成功</source>
        <translation>Writing done: %1 lines failed</translation>
    </message>
    <message>
        <source>写入结束: 全部成功</source>
        <translation>Writing done: every line succeeded</translation>
    </message>
    <message>
        <source>不写入-%1: %2</source>
        <translation>Not written-%1: %2</translation>
    </message>
    <message>
        <source>%1 中没有备份文件</source>
        <translation>%1 holds no backup files</translation>
    </message>
    <message>
        <source>没有可恢复的模块</source>
        <translation>No module to restore</translation>
    </message>
    <message>
        <source>正在读取...</source>
        <translation>Reading...</translation>
    </message>
    <message>
        <source>正在读取模块当前的值...</source>
        <translation>Reading the modules&apos; current values...</translation>
    </message>
    <message>
        <source>恢复失败-%1: %2</source>
        <translation>Restore failed-%1: %2</translation>
    </message>
</context>
<context>
    <name>uAddressCommand</name>
    <message>
        <source>参数目录中命令 %1 的地址方式没有STATIC选项</source>
        <translation>The address mode of command %1 in the parameter catalogue has no STATIC option</translation>
    </message>
    <message>
        <source>参数目录中没有设置IP地址的命令(参数ip与mask)</source>
        <translation>The parameter catalogue has no command that sets the IP address (parameters ip and mask)</translation>
    </message>
    <message>
        <source>参数目录无法读取: %1</source>
        <translation>The parameter catalogue cannot be read: %1</translation>
    </message>
</context>
<context>
    <name>uAddressPlan</name>
    <message>
        <source>已被占用</source>
        <translation>in use</translation>
    </message>
    <message>
        <source>网关地址</source>
        <translation>gateway address</translation>
    </message>
    <message>
        <source>待分配的设备正在使用</source>
        <translation>in use by a module being addressed</translation>
    </message>
    <message>
        <source>设备MAC &quot;%1&quot; 无效</source>
        <translation>Module MAC &quot;%1&quot; is invalid</translation>
    </message>
    <message>
        <source>没有选中设备</source>
        <translation>No device selected</translation>
    </message>
    <message>
        <source>起始IP &quot;%1&quot; 无效</source>
        <translation>Start IP &quot;%1&quot; is invalid</translation>
    </message>
    <message>
        <source>子网掩码 &quot;%1&quot; 无效: 应为连续的掩码, 如255.255.255.0(/1到/30)</source>
        <translation>Subnet mask &quot;%1&quot; is invalid: it must be contiguous, such as 255.255.255.0 (/1 to /30)</translation>
    </message>
    <message>
        <source>网关 &quot;%1&quot; 无效</source>
        <translation>Gateway &quot;%1&quot; is invalid</translation>
    </message>
    <message>
        <source>起始IP %1 是子网 %2 的网络地址或广播地址, 不能分配给设备</source>
        <translation>Start IP %1 is the network or broadcast address of subnet %2 and cannot be given to a module</translation>
    </message>
    <message>
        <source>网关 %1 不在起始IP的子网 %2 内</source>
        <translation>Gateway %1 is not in the start IP&apos;s subnet %2</translation>
    </message>
    <message>
        <source>网关 %1 是子网 %2 的网络地址或广播地址</source>
        <translation>Gateway %1 is the network or broadcast address of subnet %2</translation>
    </message>
    <message>
        <source>地址不够: 子网 %1 中从 %2 起可分配的地址只够 %3 个设备, 选中了 %4 个</source>
        <translation>Not enough addresses: from %2 on, subnet %1 has free addresses for only %3 modules; %4 are selected</translation>
    </message>
</context>
<context>
    <name>uBackupRun</name>
    <message>
        <source>未指定备份文件夹</source>
        <translation>No backup folder given</translation>
    </message>
    <message>
        <source>备份文件夹 %1 不是文件夹</source>
        <translation>The backup folder %1 is not a folder</translation>
    </message>
    <message>
        <source>无法创建备份文件夹 %1</source>
        <translation>Cannot create the backup folder %1</translation>
    </message>
    <message>
        <source>备份文件夹 %1 不可写: %2</source>
        <translation>The backup folder %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>备份文件夹中的索引无法读取, 请换一个文件夹: %1</source>
        <translation>The index in the backup folder cannot be read, choose another folder: %1</translation>
    </message>
    <message>
        <source>备份已在进行</source>
        <translation>A backup is already running</translation>
    </message>
    <message>
        <source>通信已关闭</source>
        <translation>The connection was closed</translation>
    </message>
    <message>
        <source>参数数据库不可用: %1</source>
        <translation>The parameter catalogue is not available: %1</translation>
    </message>
    <message>
        <source>设备列表已清空</source>
        <translation>The device list was emptied</translation>
    </message>
    <message>
        <source>模块拒绝了所有命令</source>
        <translation>The module refused every command</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
</context>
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
    <message>
        <source>选择导出位置</source>
        <translation>Choose where to export</translation>
    </message>
    <message>
        <source>保存到: %1</source>
        <translation>Saves into: %1</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>未指定文件名</source>
        <translation>No file name given</translation>
    </message>
    <message>
        <source>已导出到: %1</source>
        <translation>Exported to: %1</translation>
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
    <name>uFleetActions</name>
    <message>
        <source>未打开参数目录</source>
        <translation>No catalogue is open</translation>
    </message>
    <message>
        <source>批量操作</source>
        <translation>Fleet</translation>
    </message>
    <message>
        <source>备份...</source>
        <translation>Back up...</translation>
    </message>
    <message>
        <source>恢复...</source>
        <translation>Restore...</translation>
    </message>
    <message>
        <source>对比</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>批量升级...</source>
        <translation>Batch upgrade...</translation>
    </message>
    <message>
        <source>范围搜索...</source>
        <translation>Range search...</translation>
    </message>
    <message>
        <source>批量设置IP...</source>
        <translation>Sequential addresses...</translation>
    </message>
    <message>
        <source>选择备份目录</source>
        <translation>Choose the backup folder</translation>
    </message>
    <message>
        <source>选择要恢复的备份目录</source>
        <translation>Choose the backup folder to restore</translation>
    </message>
    <message>
        <source>请先勾选两台设备</source>
        <translation>Tick two devices first</translation>
    </message>
    <message>
        <source>请先勾选设备</source>
        <translation>Tick the devices first</translation>
    </message>
    <message>
        <source>请先搜索设备</source>
        <translation>Search for devices first</translation>
    </message>
    <message>
        <source>参数目录无法读取: %1</source>
        <translation>The catalogue cannot be read: %1</translation>
    </message>
    <message>
        <source>选择要对比的参数文件</source>
        <translation>Choose the parameter file to compare with</translation>
    </message>
    <message>
        <source>正在读取设备参数以便对比...</source>
        <translation>Reading the devices&apos; parameters to compare them...</translation>
    </message>
    <message>
        <source>设备 %1 没有应答: %2</source>
        <translation>Device %1 did not answer: %2</translation>
    </message>
    <message>
        <source>范围搜索只在网络方式下可用</source>
        <translation>Range search works over the network only</translation>
    </message>
    <message>
        <source>批量设置IP只在网络方式下可用</source>
        <translation>Sequential addresses work over the network only</translation>
    </message>
</context>
<context>
    <name>uFwUpBatch</name>
    <message>
        <source>等待</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>升级中</source>
        <translation>Upgrading</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Succeeded</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>固件文件 %1 无法读取: %2</source>
        <translation>Firmware file %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>固件文件只有4字节的标识, 没有可传输的固件</source>
        <translation>The firmware file holds only its 4-byte identifier, no firmware to transfer</translation>
    </message>
    <message>
        <source>批量升级正在进行</source>
        <translation>A batch upgrade is running</translation>
    </message>
    <message>
        <source>没有选中设备</source>
        <translation>No device selected</translation>
    </message>
    <message>
        <source>设备 %1: %2</source>
        <translation>Module %1: %2</translation>
    </message>
    <message>
        <source>没有失败的设备可以重试</source>
        <translation>No failed module to retry</translation>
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
    <message>
        <source>打开导入文件</source>
        <translation>Open a file to import</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>已载入导入文件: %1</source>
        <translation>Loaded the import file: %1</translation>
    </message>
    <message>
        <source>导入失败: 没有可用的传输</source>
        <translation>Import failed: no transport in use</translation>
    </message>
    <message>
        <source>导入失败: 导入内容为空</source>
        <translation>Import failed: nothing to import</translation>
    </message>
    <message>
        <source>导入: 没有选中的设备, 数据未发往任何设备</source>
        <translation>Import: no module ticked, nothing was sent to any module</translation>
    </message>
</context>
<context>
    <name>uIpRange</name>
    <message>
        <source>没有指定搜索的地址范围</source>
        <translation>No address range to search was given</translation>
    </message>
    <message>
        <source>地址范围 &quot;%1&quot; 格式不对: 应为 a.b.c.d/n、起始IP-结束IP 或单个IP</source>
        <translation>Address range &quot;%1&quot; is malformed: use a.b.c.d/n, first IP-last IP or one IP</translation>
    </message>
    <message>
        <source>地址范围 &quot;%1&quot; 中的IP地址无效</source>
        <translation>Address range &quot;%1&quot; holds an invalid IP address</translation>
    </message>
    <message>
        <source>地址范围 &quot;%1&quot; 的前缀长度无效: 应为0到32</source>
        <translation>Address range &quot;%1&quot; has an invalid prefix length: it must be 0 to 32</translation>
    </message>
    <message>
        <source>地址范围 &quot;%1&quot; 的结束IP小于起始IP</source>
        <translation>In address range &quot;%1&quot; the last IP lies before the first</translation>
    </message>
    <message>
        <source>地址范围 &quot;%1&quot; 太大: 一次最多搜索 %2 个地址(/16)</source>
        <translation>Address range &quot;%1&quot; is too large: one search covers at most %2 addresses (/16)</translation>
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
    <message>
        <source>已导出到: %1</source>
        <translation>Exported to: %1</translation>
    </message>
    <message>
        <source>已载入: %1</source>
        <translation>Loaded: %1</translation>
    </message>
    <message>
        <source>导入完成: %1 个数据包, %2 台设备</source>
        <translation>Import done: %1 packets to %2 modules</translation>
    </message>
    <message>
        <source>搜索完成: 找到 %1 台设备</source>
        <translation>Search done: %1 modules found</translation>
    </message>
</context>
<context>
    <name>uMainStatusBar</name>
    <message>
        <source>上次操作结果</source>
        <translation>Last operation&apos;s result</translation>
    </message>
    <message>
        <source>单击打开文件夹: %1</source>
        <translation>Click to open the folder: %1</translation>
    </message>
    <message>
        <source>设备: %1</source>
        <translation>Devices: %1</translation>
    </message>
    <message>
        <source>已选: %1</source>
        <translation>Ticked: %1</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>串口 %1: 已打开</source>
        <translation>Serial %1: open</translation>
    </message>
    <message>
        <source>串口: 已关闭</source>
        <translation>Serial: closed</translation>
    </message>
    <message>
        <source>网络: 已开启</source>
        <translation>Network: open</translation>
    </message>
    <message>
        <source>网络: 未开启</source>
        <translation>Network: not open</translation>
    </message>
    <message>
        <source>当前模块: 无</source>
        <translation>Module: none</translation>
    </message>
    <message>
        <source>当前模块: %1 %2</source>
        <translation>Module: %1 %2</translation>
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
    <message>
        <source>批量操作</source>
        <translation>Fleet</translation>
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
    <name>uModuleJob</name>
    <message>
        <source>未收到回复</source>
        <translation>no answer received</translation>
    </message>
    <message>
        <source>设备已不在列表中</source>
        <translation>The module is no longer listed</translation>
    </message>
    <message>
        <source>设备列表已清空</source>
        <translation>The device list was emptied</translation>
    </message>
    <message>
        <source>通信已关闭</source>
        <translation>The connection was closed</translation>
    </message>
    <message>
        <source>发送失败</source>
        <translation>sending failed</translation>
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
    <name>uRangeSearch</name>
    <message>
        <source>范围搜索正在进行</source>
        <translation>A range search is running</translation>
    </message>
    <message>
        <source>没有UDP服务</source>
        <translation>No UDP service</translation>
    </message>
    <message>
        <source>定向广播地址 &quot;%1&quot; 无效</source>
        <translation>Directed broadcast address &quot;%1&quot; is invalid</translation>
    </message>
    <message>
        <source>一次最多搜索 %1 个地址, 所给范围共有 %2 个</source>
        <translation>One search covers at most %1 addresses; the ranges given hold %2</translation>
    </message>
    <message>
        <source>搜索关键字含有无法按单字节发送的字符 &quot;%1&quot;</source>
        <translation>The search word holds a character that no byte can carry: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>UDP服务无法打开: %1</source>
        <translation>The UDP service cannot be opened: %1</translation>
    </message>
    <message>
        <source>本机没有可用的IPv4地址</source>
        <translation>This computer has no IPv4 address to use</translation>
    </message>
    <message>
        <source>UDP服务已关闭, 范围搜索中止</source>
        <translation>The UDP service was closed; the range search stopped</translation>
    </message>
</context>
<context>
    <name>uRestoreRun</name>
    <message>
        <source>模块未应答: %1</source>
        <translation>The module did not answer: %1</translation>
    </message>
    <message>
        <source>未收到回复</source>
        <translation>no answer received</translation>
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
    <message>
        <source>不是从其所报地址发出的搜索应答已占满设备列表的一半 (%1 个设备), 本次搜索已丢弃 %2 个这样的应答 (上限见 Cfg.ini 的 [Search] MaxDevices)</source>
        <translation>Search answers not sent from the address they state fill half of the device list (%1 devices): %2 such answers of this search were dropped (the limit is [Search] MaxDevices in Cfg.ini)</translation>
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
