-- The parameter catalogue shipped with the workbench (built into Cmdbase.db).
-- Module: two-channel CAN-to-Ethernet converter with one serial port.
--
-- Rules for whoever edits this file:
--  * Columns of cmd and param must not share names with category: the program reads them
--    by name from a result that joins all three tables.
--  * Commands hang on leaf categories only. A command on a category with several
--    sub-category paths is read once per path and its parameters would repeat.
--  * Category identifiers of children extend their parent's identifier (can -> can1 ->
--    can1_bus), and top-level categories hang on 'Dev'. The grid builds categories in the
--    order of their parent identifiers, so a parent row then always exists before its
--    children are placed.
--  * param_order is the position of the value in the command's comma-separated list.
--  * Values travel to the module as ASCII: option lists and defaults stay ASCII, captions
--    and hints may be Chinese.
--  * No password has a default value here.
--  * Editor kinds: TcxComboBoxProperties (drop-down with free text; options split at commas
--    and blanks), TcxRadioGroupProperties (one button per option, split at commas),
--    TcxTextEditProperties (free text).
CREATE TABLE category (
  catg_name TEXT PRIMARY KEY,
  catg_own_category TEXT,
  catg_order INTEGER,
  catg_expand INTEGER,
  catg_caption TEXT,
  catg_hint TEXT
);
CREATE TABLE cmd (
  cmd_name TEXT,
  cmd_own_category TEXT,
  cmd_order INTEGER
);
CREATE TABLE param (
  param_name TEXT,
  param_caption TEXT,
  param_hint TEXT,
  param_type TEXT,
  param_optional TEXT,
  param_def TEXT,
  param_own_cmd TEXT,
  param_order INTEGER
);

-- ---------------------------------------------------------------- categories
INSERT INTO category VALUES ('sys',  'Dev', 1, 1, '系统', '模块信息、网页登录与状态上报');
INSERT INTO category VALUES ('net',  'Dev', 2, 1, '网络', '以太网接口的地址与服务');
INSERT INTO category VALUES ('can',  'Dev', 3, 1, 'CAN', '两路CAN通道的总线与Socket参数');
INSERT INTO category VALUES ('uart', 'Dev', 4, 0, '串口', '调试/数据串口,默认收起');

INSERT INTO category VALUES ('sys_info', 'sys', 1, 1, '模块信息', '固件版本、MAC地址与模块名称');
INSERT INTO category VALUES ('sys_web',  'sys', 2, 1, '网页登录', '内置网页的端口与登录账号');
INSERT INTO category VALUES ('sys_rpt',  'sys', 3, 1, '心跳与上报', '心跳包、CAN状态上报与无数据重启');

INSERT INTO category VALUES ('net_ip',     'net', 1, 1, 'IP设置', '地址获取方式、IP、掩码与网关');
INSERT INTO category VALUES ('net_dns',    'net', 2, 1, 'DNS与校时', '域名服务器与网络校时');
INSERT INTO category VALUES ('net_search', 'net', 3, 1, '搜索', '本软件搜索模块所用的端口与关键字');

INSERT INTO category VALUES ('can1', 'can', 1, 1, 'CAN1通道', '第一路CAN');
INSERT INTO category VALUES ('can2', 'can', 2, 1, 'CAN2通道', '第二路CAN');

INSERT INTO category VALUES ('can1_bus',  'can1', 1, 1, '总线', 'CAN1波特率、工作模式与打包');
INSERT INTO category VALUES ('can1_flt',  'can1', 2, 0, '滤波', 'CAN1接收滤波,默认收起');
INSERT INTO category VALUES ('can1_sock', 'can1', 3, 1, 'Socket', 'CAN1对应的网络连接');
INSERT INTO category VALUES ('can2_bus',  'can2', 1, 1, '总线', 'CAN2波特率、工作模式与打包');
INSERT INTO category VALUES ('can2_flt',  'can2', 2, 0, '滤波', 'CAN2接收滤波,默认收起');
INSERT INTO category VALUES ('can2_sock', 'can2', 3, 1, 'Socket', 'CAN2对应的网络连接');

INSERT INTO category VALUES ('uart_line', 'uart', 1, 1, '串口参数', '波特率、校验、数据位、停止位与流控');
INSERT INTO category VALUES ('uart_sock', 'uart', 2, 1, 'Socket', '串口数据对应的网络连接');

-- ---------------------------------------------------------------- commands
INSERT INTO cmd VALUES ('VER',       'sys_info', 1);
INSERT INTO cmd VALUES ('MAC',       'sys_info', 2);
INSERT INTO cmd VALUES ('MID',       'sys_info', 3);
INSERT INTO cmd VALUES ('WEBPORT',   'sys_web',  1);
INSERT INTO cmd VALUES ('WEBU',      'sys_web',  2);
INSERT INTO cmd VALUES ('HEART',     'sys_rpt',  1);
INSERT INTO cmd VALUES ('STATRPT',   'sys_rpt',  2);
INSERT INTO cmd VALUES ('NODATARST', 'sys_rpt',  3);

INSERT INTO cmd VALUES ('NETIP',   'net_ip',     1);
INSERT INTO cmd VALUES ('NETSPD',  'net_ip',     2);
INSERT INTO cmd VALUES ('DHCPHN',  'net_ip',     3);
INSERT INTO cmd VALUES ('DNS',     'net_dns',    1);
INSERT INTO cmd VALUES ('NTP',     'net_dns',    2);
INSERT INTO cmd VALUES ('SEARCH',  'net_search', 1);

INSERT INTO cmd VALUES ('CAN1BR',   'can1_bus',  1);
INSERT INTO cmd VALUES ('CAN1MODE', 'can1_bus',  2);
INSERT INTO cmd VALUES ('CAN1FMT',  'can1_bus',  3);
INSERT INTO cmd VALUES ('CAN1PKT',  'can1_bus',  4);
INSERT INTO cmd VALUES ('CAN1FLT',  'can1_flt',  1);
INSERT INTO cmd VALUES ('CAN1SOCK', 'can1_sock', 1);
INSERT INTO cmd VALUES ('CAN1LINK', 'can1_sock', 2);
INSERT INTO cmd VALUES ('CAN2BR',   'can2_bus',  1);
INSERT INTO cmd VALUES ('CAN2MODE', 'can2_bus',  2);
INSERT INTO cmd VALUES ('CAN2FMT',  'can2_bus',  3);
INSERT INTO cmd VALUES ('CAN2PKT',  'can2_bus',  4);
INSERT INTO cmd VALUES ('CAN2FLT',  'can2_flt',  1);
INSERT INTO cmd VALUES ('CAN2SOCK', 'can2_sock', 1);
INSERT INTO cmd VALUES ('CAN2LINK', 'can2_sock', 2);

INSERT INTO cmd VALUES ('UART',     'uart_line', 1);
INSERT INTO cmd VALUES ('UARTPKT',  'uart_line', 2);
INSERT INTO cmd VALUES ('UARTSOCK', 'uart_sock', 1);

-- ---------------------------------------------------------------- parameters
-- (param_name, param_caption, param_hint, param_type, param_optional, param_def, param_own_cmd, param_order)

-- system
INSERT INTO param VALUES ('ver', '固件版本', '模块当前运行的固件版本,只读', 'TcxTextEditProperties', '', '', 'VER', 1);
INSERT INTO param VALUES ('mac', 'MAC地址', '模块以太网口的MAC地址(12位十六进制),只读', 'TcxTextEditProperties', '', '', 'MAC', 1);
INSERT INTO param VALUES ('name', '模块名称', '搜索结果中显示的名称,最多15个ASCII字符', 'TcxTextEditProperties', '', 'VIREO-CE2', 'MID', 1);

INSERT INTO param VALUES ('port', '网页端口', '内置网页的HTTP端口,1-65535', 'TcxComboBoxProperties', '80,8080,8000', '80', 'WEBPORT', 1);
INSERT INTO param VALUES ('user', '登录用户名', '内置网页的登录用户名,最多15个字符', 'TcxTextEditProperties', '', 'admin', 'WEBU', 1);
INSERT INTO param VALUES ('pass', '登录密码', '内置网页的登录密码,6-15个字符;出厂无密码,首次登录前请设置', 'TcxTextEditProperties', '', '', 'WEBU', 2);

INSERT INTO param VALUES ('en', '心跳包', '开启后按间隔向已连接的Socket发送心跳数据', 'TcxRadioGroupProperties', 'ON,OFF', 'OFF', 'HEART', 1);
INSERT INTO param VALUES ('time', '心跳间隔(秒)', '心跳包发送间隔,1-65535秒', 'TcxComboBoxProperties', '10,30,60,120,300', '30', 'HEART', 2);
INSERT INTO param VALUES ('data', '心跳数据', '心跳包内容,ASCII字符,最多40个', 'TcxTextEditProperties', '', 'vireo', 'HEART', 3);

INSERT INTO param VALUES ('en', 'CAN状态上报', '开启后模块定时向本软件上报CAN缓冲区、收发计数与连接状态', 'TcxRadioGroupProperties', 'ON,OFF', 'ON', 'STATRPT', 1);
INSERT INTO param VALUES ('time', '上报间隔(ms)', 'CAN状态上报间隔,100-60000毫秒', 'TcxComboBoxProperties', '500,1000,2000,5000', '1000', 'STATRPT', 2);

INSERT INTO param VALUES ('en', '无数据重启', '开启后在设定时间内没有任何网络数据时自动重启', 'TcxRadioGroupProperties', 'ON,OFF', 'OFF', 'NODATARST', 1);
INSERT INTO param VALUES ('time', '无数据时间(分)', '1-1440分钟', 'TcxComboBoxProperties', '10,30,60,720,1440', '60', 'NODATARST', 2);

-- network
INSERT INTO param VALUES ('mode', '地址方式', 'STATIC:静态IP;DHCP:自动获取', 'TcxRadioGroupProperties', 'STATIC,DHCP', 'STATIC', 'NETIP', 1);
INSERT INTO param VALUES ('ip', 'IP地址', '模块的IPv4地址', 'TcxTextEditProperties', '', '192.168.0.7', 'NETIP', 2);
INSERT INTO param VALUES ('mask', '子网掩码', '例如255.255.255.0', 'TcxComboBoxProperties', '255.255.255.0,255.255.0.0,255.0.0.0', '255.255.255.0', 'NETIP', 3);
INSERT INTO param VALUES ('gw', '网关', '默认网关的IPv4地址', 'TcxTextEditProperties', '', '192.168.0.1', 'NETIP', 4);

INSERT INTO param VALUES ('speed', '以太网速率', 'AUTO为自动协商;H半双工,F全双工', 'TcxComboBoxProperties', 'AUTO,10H,10F,100H,100F', 'AUTO', 'NETSPD', 1);
INSERT INTO param VALUES ('host', 'DHCP主机名', 'DHCP获取地址时上报给服务器的主机名', 'TcxTextEditProperties', '', 'VIREO-CE2', 'DHCPHN', 1);

INSERT INTO param VALUES ('dns1', '首选DNS', '首选域名服务器地址', 'TcxTextEditProperties', '', '114.114.114.114', 'DNS', 1);
INSERT INTO param VALUES ('dns2', '备用DNS', '备用域名服务器地址', 'TcxTextEditProperties', '', '8.8.8.8', 'DNS', 2);

INSERT INTO param VALUES ('en', '网络校时', '开启后通过NTP校准模块时钟', 'TcxRadioGroupProperties', 'ON,OFF', 'OFF', 'NTP', 1);
INSERT INTO param VALUES ('server', 'NTP服务器', '域名或IPv4地址', 'TcxComboBoxProperties', 'ntp.aliyun.com,cn.pool.ntp.org,time.windows.com', 'ntp.aliyun.com', 'NTP', 2);
INSERT INTO param VALUES ('tz', '时区', '与UTC的小时差,-12到14', 'TcxComboBoxProperties', '-5,0,1,8,9', '8', 'NTP', 3);

INSERT INTO param VALUES ('port', '搜索端口', '模块接收搜索广播的UDP端口,需与本软件的搜索端口一致', 'TcxTextEditProperties', '', '48899', 'SEARCH', 1);
INSERT INTO param VALUES ('word', '搜索关键字', '模块应答的搜索关键字,10个ASCII字符,需与本软件的搜索关键字一致', 'TcxTextEditProperties', '', 'VIREO-SCAN', 'SEARCH', 2);

-- CAN1
INSERT INTO param VALUES ('baud', '波特率(kbps)', 'CAN1总线波特率,需与总线上其他节点一致', 'TcxComboBoxProperties', '5,10,20,50,100,125,250,500,800,1000', '250', 'CAN1BR', 1);
INSERT INTO param VALUES ('mode', '工作模式', 'NORMAL:正常收发;LISTEN:只听不应答;LOOP:自环测试', 'TcxRadioGroupProperties', 'NORMAL,LISTEN,LOOP', 'NORMAL', 'CAN1MODE', 1);
INSERT INTO param VALUES ('fmt', '转换方式', 'TRANS:透明传输;TRANSID:帧ID随数据转发;FIXED:13字节定长帧', 'TcxComboBoxProperties', 'TRANS,TRANSID,FIXED', 'FIXED', 'CAN1FMT', 1);
INSERT INTO param VALUES ('frames', '每包帧数', '一个网络包最多合并的CAN帧数,1-50', 'TcxComboBoxProperties', '1,5,10,20,50', '1', 'CAN1PKT', 1);
INSERT INTO param VALUES ('time', '打包时间(ms)', '凑满一包前最多等待的时间,0-255毫秒', 'TcxComboBoxProperties', '0,5,10,20,50', '10', 'CAN1PKT', 2);
INSERT INTO param VALUES ('en', '启用滤波', 'OFF时接收总线上的全部帧', 'TcxRadioGroupProperties', 'ON,OFF', 'OFF', 'CAN1FLT', 1);
INSERT INTO param VALUES ('type', '帧类型', 'STD:标准帧(11位ID);EXT:扩展帧(29位ID)', 'TcxRadioGroupProperties', 'STD,EXT', 'EXT', 'CAN1FLT', 2);
INSERT INTO param VALUES ('code', '验收码', '8位十六进制', 'TcxTextEditProperties', '', '00000000', 'CAN1FLT', 3);
INSERT INTO param VALUES ('mask', '屏蔽码', '8位十六进制;为1的位参与比较,为0的位不关心', 'TcxTextEditProperties', '', '00000000', 'CAN1FLT', 4);
INSERT INTO param VALUES ('mode', 'Socket模式', 'TCPS:TCP服务器;TCPC:TCP客户端;UDPS:UDP服务器;UDPC:UDP客户端', 'TcxComboBoxProperties', 'TCPS,TCPC,UDPS,UDPC', 'TCPS', 'CAN1SOCK', 1);
INSERT INTO param VALUES ('lport', '本地端口', '1-65535;客户端模式下0为随机端口', 'TcxTextEditProperties', '', '20001', 'CAN1SOCK', 2);
INSERT INTO param VALUES ('rip', '远端地址', '客户端模式下连接的服务器IPv4地址或域名', 'TcxTextEditProperties', '', '192.168.0.201', 'CAN1SOCK', 3);
INSERT INTO param VALUES ('rport', '远端端口', '客户端模式下连接的服务器端口', 'TcxTextEditProperties', '', '20001', 'CAN1SOCK', 4);
INSERT INTO param VALUES ('max', '最大连接数', 'TCP服务器模式下同时接入的客户端数,1-8', 'TcxComboBoxProperties', '1,2,4,8', '4', 'CAN1LINK', 1);
INSERT INTO param VALUES ('retry', '重连间隔(秒)', 'TCP客户端断线后重连的间隔', 'TcxComboBoxProperties', '1,3,5,10,30', '5', 'CAN1LINK', 2);

-- CAN2
INSERT INTO param VALUES ('baud', '波特率(kbps)', 'CAN2总线波特率,需与总线上其他节点一致', 'TcxComboBoxProperties', '5,10,20,50,100,125,250,500,800,1000', '250', 'CAN2BR', 1);
INSERT INTO param VALUES ('mode', '工作模式', 'NORMAL:正常收发;LISTEN:只听不应答;LOOP:自环测试', 'TcxRadioGroupProperties', 'NORMAL,LISTEN,LOOP', 'NORMAL', 'CAN2MODE', 1);
INSERT INTO param VALUES ('fmt', '转换方式', 'TRANS:透明传输;TRANSID:帧ID随数据转发;FIXED:13字节定长帧', 'TcxComboBoxProperties', 'TRANS,TRANSID,FIXED', 'FIXED', 'CAN2FMT', 1);
INSERT INTO param VALUES ('frames', '每包帧数', '一个网络包最多合并的CAN帧数,1-50', 'TcxComboBoxProperties', '1,5,10,20,50', '1', 'CAN2PKT', 1);
INSERT INTO param VALUES ('time', '打包时间(ms)', '凑满一包前最多等待的时间,0-255毫秒', 'TcxComboBoxProperties', '0,5,10,20,50', '10', 'CAN2PKT', 2);
INSERT INTO param VALUES ('en', '启用滤波', 'OFF时接收总线上的全部帧', 'TcxRadioGroupProperties', 'ON,OFF', 'OFF', 'CAN2FLT', 1);
INSERT INTO param VALUES ('type', '帧类型', 'STD:标准帧(11位ID);EXT:扩展帧(29位ID)', 'TcxRadioGroupProperties', 'STD,EXT', 'EXT', 'CAN2FLT', 2);
INSERT INTO param VALUES ('code', '验收码', '8位十六进制', 'TcxTextEditProperties', '', '00000000', 'CAN2FLT', 3);
INSERT INTO param VALUES ('mask', '屏蔽码', '8位十六进制;为1的位参与比较,为0的位不关心', 'TcxTextEditProperties', '', '00000000', 'CAN2FLT', 4);
INSERT INTO param VALUES ('mode', 'Socket模式', 'TCPS:TCP服务器;TCPC:TCP客户端;UDPS:UDP服务器;UDPC:UDP客户端', 'TcxComboBoxProperties', 'TCPS,TCPC,UDPS,UDPC', 'TCPS', 'CAN2SOCK', 1);
INSERT INTO param VALUES ('lport', '本地端口', '1-65535;客户端模式下0为随机端口', 'TcxTextEditProperties', '', '20002', 'CAN2SOCK', 2);
INSERT INTO param VALUES ('rip', '远端地址', '客户端模式下连接的服务器IPv4地址或域名', 'TcxTextEditProperties', '', '192.168.0.201', 'CAN2SOCK', 3);
INSERT INTO param VALUES ('rport', '远端端口', '客户端模式下连接的服务器端口', 'TcxTextEditProperties', '', '20002', 'CAN2SOCK', 4);
INSERT INTO param VALUES ('max', '最大连接数', 'TCP服务器模式下同时接入的客户端数,1-8', 'TcxComboBoxProperties', '1,2,4,8', '4', 'CAN2LINK', 1);
INSERT INTO param VALUES ('retry', '重连间隔(秒)', 'TCP客户端断线后重连的间隔', 'TcxComboBoxProperties', '1,3,5,10,30', '5', 'CAN2LINK', 2);

-- serial port
INSERT INTO param VALUES ('baud', '波特率', '串口波特率', 'TcxComboBoxProperties', '1200,2400,4800,9600,19200,38400,57600,115200,230400,460800,921600', '115200', 'UART', 1);
INSERT INTO param VALUES ('data', '数据位', '数据位数', 'TcxRadioGroupProperties', '7,8', '8', 'UART', 2);
INSERT INTO param VALUES ('parity', '校验位', 'NONE无校验;ODD奇校验;EVEN偶校验;MARK恒1;SPACE恒0', 'TcxComboBoxProperties', 'NONE,ODD,EVEN,MARK,SPACE', 'NONE', 'UART', 3);
INSERT INTO param VALUES ('stop', '停止位', '停止位数', 'TcxRadioGroupProperties', '1,2', '1', 'UART', 4);
INSERT INTO param VALUES ('flow', '流控', 'NFC:无流控;FC:RTS/CTS硬件流控;XON:XON/XOFF软件流控', 'TcxComboBoxProperties', 'NFC,FC,XON', 'NFC', 'UART', 5);
INSERT INTO param VALUES ('time', '打包时间(ms)', '串口无新数据达到该时间即打包发送,0为按波特率自动', 'TcxComboBoxProperties', '0,10,20,50,100', '0', 'UARTPKT', 1);
INSERT INTO param VALUES ('len', '打包长度(字节)', '串口数据达到该长度即打包发送,1-1460', 'TcxComboBoxProperties', '256,512,1024,1460', '1024', 'UARTPKT', 2);
INSERT INTO param VALUES ('mode', 'Socket模式', 'TCPS:TCP服务器;TCPC:TCP客户端;UDPS:UDP服务器;UDPC:UDP客户端', 'TcxComboBoxProperties', 'TCPS,TCPC,UDPS,UDPC', 'TCPS', 'UARTSOCK', 1);
INSERT INTO param VALUES ('lport', '本地端口', '1-65535;客户端模式下0为随机端口', 'TcxTextEditProperties', '', '20108', 'UARTSOCK', 2);
INSERT INTO param VALUES ('rip', '远端地址', '客户端模式下连接的服务器IPv4地址或域名', 'TcxTextEditProperties', '', '192.168.0.201', 'UARTSOCK', 3);
INSERT INTO param VALUES ('rport', '远端端口', '客户端模式下连接的服务器端口', 'TcxTextEditProperties', '', '20108', 'UARTSOCK', 4);
