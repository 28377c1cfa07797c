<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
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
