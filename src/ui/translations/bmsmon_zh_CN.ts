<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>bms</name>
    <message>
        <source>Open Port</source>
        <translation>打开串口</translation>
    </message>
    <message>
        <source>Close Port</source>
        <translation>关闭串口</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <source>Module</source>
        <translation>单模块</translation>
    </message>
    <message>
        <source>NoModule</source>
        <translation>多模块</translation>
    </message>
    <message>
        <source>Load Data</source>
        <translation>载入数据</translation>
    </message>
    <message>
        <source>Save Data</source>
        <translation>保存数据</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Execute</source>
        <translation>执行</translation>
    </message>
    <message>
        <source>Port Setting(&amp;P)</source>
        <translation>串口设置(&amp;P)</translation>
    </message>
    <message>
        <source>Version Setting(&amp;V)</source>
        <translation>版本设置(&amp;V)</translation>
    </message>
    <message>
        <source>Record frames(&amp;R)</source>
        <translation>记录报文(&amp;R)</translation>
    </message>
    <message>
        <source>Language(&amp;L)</source>
        <translation>语言(&amp;L)</translation>
    </message>
    <message>
        <source>About(&amp;A)</source>
        <translation>关于(&amp;A)</translation>
    </message>
    <message>
        <source>Exit(&amp;X)</source>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <source>As specified</source>
        <translation>原文（中英混合）</translation>
    </message>
    <message>
        <source>Copyright (C) 2017-2026 Orvan</source>
        <translation>版权所有 (C) 2017-2026 Orvan</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Communication Data</source>
        <translation>通信数据</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称：</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>版本：</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>日期：</translation>
    </message>
    <message>
        <source>Copyright:</source>
        <translation>版权：</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Port Setting</source>
        <translation>串口设置</translation>
    </message>
    <message>
        <source>Port Number:</source>
        <translation>串口号：</translation>
    </message>
    <message>
        <source>Baud Rate:</source>
        <translation>波特率：</translation>
    </message>
    <message>
        <source>Data Bit:</source>
        <translation>数据位：</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Parity Bit:</source>
        <translation>校验位：</translation>
    </message>
    <message>
        <source>Stop Bit:</source>
        <translation>停止位：</translation>
    </message>
    <message>
        <source>Reconnect automatically</source>
        <translation>自动重连</translation>
    </message>
    <message>
        <source>Replay...</source>
        <translation>回放...</translation>
    </message>
    <message>
        <source>Play a frame capture back as the port</source>
        <translation>把一个报文记录当作串口回放</translation>
    </message>
    <message>
        <source>Orvan BMS Software</source>
        <translation>Orvan BMS 软件</translation>
    </message>
    <message>
        <source>Ensure</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>PACK      VOLT</source>
        <translation>总电压</translation>
    </message>
    <message>
        <source>BATT      VOLT</source>
        <translation>电池电压</translation>
    </message>
    <message>
        <source>PACK  VOLT</source>
        <translation>总电压</translation>
    </message>
    <message>
        <source>mV</source>
        <translation>毫伏</translation>
    </message>
    <message>
        <source>Degree</source>
        <translation>度</translation>
    </message>
    <message>
        <source>OTHERS</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>ALARM      STATE</source>
        <translation>告警状态</translation>
    </message>
    <message>
        <source>PROTECT  STATE</source>
        <translation>保护状态</translation>
    </message>
    <message>
        <source>FAIL        STATE</source>
        <translation>故障状态</translation>
    </message>
    <message>
        <source>BALANCE  STATE</source>
        <translation>均衡状态</translation>
    </message>
    <message>
        <source>BATTERY  STATE</source>
        <translation>电池状态</translation>
    </message>
    <message>
        <source>SOC</source>
        <translation>SOC</translation>
    </message>
    <message>
        <source>SOC.HEALTH</source>
        <translation>健康度</translation>
    </message>
    <message>
        <source>DISCHG.TIMES</source>
        <translation>放电次数</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>次</translation>
    </message>
    <message>
        <source>TOTLE  DISCHG.SOC</source>
        <translation>累计放电SOC</translation>
    </message>
    <message>
        <source>AH</source>
        <translation>安时</translation>
    </message>
    <message>
        <source>CURRENT</source>
        <translation>电流</translation>
    </message>
    <message>
        <source>mA</source>
        <translation>毫安</translation>
    </message>
    <message>
        <source>RECORD  TIME</source>
        <translation>记录时间</translation>
    </message>
    <message>
        <source>SEQUENCE NUMBER</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Alarm/Prot State</source>
        <translation>告警/保护状态</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>告警</translation>
    </message>
    <message>
        <source>Prot</source>
        <translation>保护</translation>
    </message>
    <message>
        <source>Pack Volt Over</source>
        <translation>总电压过高</translation>
    </message>
    <message>
        <source>Module Volt Over</source>
        <translation>模块电压过高</translation>
    </message>
    <message>
        <source>Cell Volt Over</source>
        <translation>单体电压过高</translation>
    </message>
    <message>
        <source>Module Volt Low</source>
        <translation>模块电压过低</translation>
    </message>
    <message>
        <source>Cell Volt Low</source>
        <translation>单体电压过低</translation>
    </message>
    <message>
        <source>Chg.Current Over</source>
        <translation>充电过流</translation>
    </message>
    <message>
        <source>Dischg.Current Over</source>
        <translation>放电过流</translation>
    </message>
    <message>
        <source>Chg.Temp Over</source>
        <translation>充电温度过高</translation>
    </message>
    <message>
        <source>Dischg.Temp Over</source>
        <translation>放电温度过高</translation>
    </message>
    <message>
        <source>Chg.Temp Low</source>
        <translation>充电温度过低</translation>
    </message>
    <message>
        <source>Dischg.Temp Low</source>
        <translation>放电温度过低</translation>
    </message>
    <message>
        <source>SOC Low</source>
        <translation>SOC 过低</translation>
    </message>
    <message>
        <source>Dischg Short Circuit</source>
        <translation>放电短路</translation>
    </message>
    <message>
        <source>Connection Reverse</source>
        <translation>反接</translation>
    </message>
    <message>
        <source>Lew.Temp over Chg.Curr 0</source>
        <translation>低温充电过流 0</translation>
    </message>
    <message>
        <source>Lew.Temp over Chg.Curr 1</source>
        <translation>低温充电过流 1</translation>
    </message>
    <message>
        <source>Lew.Temp over Chg.Volt</source>
        <translation>低温充电过压</translation>
    </message>
    <message>
        <source>Chg Short Circuit</source>
        <translation>充电短路</translation>
    </message>
    <message>
        <source>Fail State</source>
        <translation>故障状态</translation>
    </message>
    <message>
        <source>Volt.Sensor Fail</source>
        <translation>电压采样故障</translation>
    </message>
    <message>
        <source>Temp.Sensor Fail</source>
        <translation>温度传感器故障</translation>
    </message>
    <message>
        <source>Chg.Tube Fail</source>
        <translation>充电管故障</translation>
    </message>
    <message>
        <source>Dischg.Tube Fail</source>
        <translation>放电管故障</translation>
    </message>
    <message>
        <source>Cell Broken</source>
        <translation>电芯断线</translation>
    </message>
    <message>
        <source>Heater Fail</source>
        <translation>加热器故障</translation>
    </message>
    <message>
        <source>Switch Of Panel Off</source>
        <translation>面板开关关闭</translation>
    </message>
    <message>
        <source>Chg.Circuit Fail</source>
        <translation>充电回路故障</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Heater</source>
        <translation>加热</translation>
    </message>
    <message>
        <source>Full.Count</source>
        <translation>满充计数</translation>
    </message>
    <message>
        <source>Volt.Cal</source>
        <translation>电压校准</translation>
    </message>
    <message>
        <source>Cur.Cal</source>
        <translation>电流校准</translation>
    </message>
    <message>
        <source>Chg.Cur</source>
        <translation>充电电流</translation>
    </message>
    <message>
        <source>Battery State</source>
        <translation>电池状态</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>静置</translation>
    </message>
    <message>
        <source>Charge</source>
        <translation>充电</translation>
    </message>
    <message>
        <source>Discharge</source>
        <translation>放电</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>充满</translation>
    </message>
    <message>
        <source>Meaning Of Color For Runing State Of Battery:</source>
        <translation>电池运行状态颜色含义：</translation>
    </message>
    <message>
        <source>Charge:</source>
        <translation>充电：</translation>
    </message>
    <message>
        <source>Discharge:</source>
        <translation>放电：</translation>
    </message>
    <message>
        <source>Cell voltages</source>
        <translation>单体电压</translation>
    </message>
    <message>
        <source>Balancing</source>
        <translation>均衡中</translation>
    </message>
    <message>
        <source>Missing</source>
        <translation>缺失</translation>
    </message>
    <message>
        <source>Highest</source>
        <translation>最高</translation>
    </message>
    <message>
        <source>Lowest</source>
        <translation>最低</translation>
    </message>
    <message>
        <source>Query Once:</source>
        <translation>单次查询：</translation>
    </message>
    <message>
        <source>Automatic Query:</source>
        <translation>自动查询：</translation>
    </message>
    <message>
        <source>Period Setting:</source>
        <translation>周期设置：</translation>
    </message>
    <message>
        <source>Serial Number:</source>
        <translation>序列号：</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>Link Statistics</source>
        <translation>链路统计</translation>
    </message>
    <message>
        <source>Requests:</source>
        <translation>请求：</translation>
    </message>
    <message>
        <source>Answers:</source>
        <translation>应答：</translation>
    </message>
    <message>
        <source>Timeouts:</source>
        <translation>超时：</translation>
    </message>
    <message>
        <source>Bad frames:</source>
        <translation>错误报文：</translation>
    </message>
    <message>
        <source>Last round trip:</source>
        <translation>最近往返：</translation>
    </message>
    <message>
        <source>Module:</source>
        <translation>模块：</translation>
    </message>
    <message>
        <source>1 h</source>
        <translation>1 小时</translation>
    </message>
    <message>
        <source>8 h</source>
        <translation>8 小时</translation>
    </message>
    <message>
        <source>24 h</source>
        <translation>24 小时</translation>
    </message>
    <message>
        <source>Mouse wheel: zoom; drag: pan</source>
        <translation>鼠标滚轮：缩放；拖动：平移</translation>
    </message>
    <message>
        <source>Whole Span</source>
        <translation>全部时段</translation>
    </message>
    <message>
        <source>Save PNG</source>
        <translation>保存 PNG</translation>
    </message>
    <message>
        <source>Save CSV</source>
        <translation>保存 CSV</translation>
    </message>
    <message>
        <source>Pack voltage</source>
        <translation>总电压</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>电流</translation>
    </message>
    <message>
        <source>Cell voltage</source>
        <translation>单体电压</translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>温度</translation>
    </message>
    <message>
        <source>address %1 (the selected address)</source>
        <translation>地址 %1（所选地址）</translation>
    </message>
    <message>
        <source>Module %1: %2 points shown</source>
        <translation>模块 %1：显示 %2 个点</translation>
    </message>
    <message>
        <source>; reading the record log...</source>
        <translation>；正在读取记录日志...</translation>
    </message>
    <message>
        <source>; %1 from the record log (read in %2 ms)</source>
        <translation>；%1 个来自记录日志（读取用时 %2 毫秒）</translation>
    </message>
    <message>
        <source>; the record log could not be read: </source>
        <translation>；无法读取记录日志：</translation>
    </message>
    <message>
        <source>; zoomed</source>
        <translation>；已缩放</translation>
    </message>
    <message>
        <source>SOC %</source>
        <translation>SOC %</translation>
    </message>
    <message>
        <source>Pack mV</source>
        <translation>总电压 毫伏</translation>
    </message>
    <message>
        <source>Current mA</source>
        <translation>电流 毫安</translation>
    </message>
    <message>
        <source>Spread mV</source>
        <translation>压差 毫伏</translation>
    </message>
    <message>
        <source>Max Temp.</source>
        <translation>最高温度</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>The modules of the bus with their last records; the worst of each column is marked. Click a header to sort, a row to see the module&apos;s record.</source>
        <translation>总线上各模块及其最新记录；每列最差的值已标出。点击表头排序，点击一行查看该模块的记录。</translation>
    </message>
    <message>
        <source>Module %1: %2</source>
        <translation>模块 %1：%2</translation>
    </message>
    <message>
        <source>requests %1, answers %2, timeouts %3, bad frames %4, last %5</source>
        <translation>请求 %1，应答 %2，超时 %3，错误报文 %4，最近 %5</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 毫秒</translation>
    </message>
    <message>
        <source>Module [%1]   Serial Number:  %2</source>
        <translation>模块 [%1]   序列号：  %2</translation>
    </message>
    <message>
        <source>Spread %1 mV  (highest cell %2: %3 mV, lowest cell %4: %5 mV%6)</source>
        <translation>压差 %1 毫伏（最高单体 %2：%3 毫伏，最低单体 %4：%5 毫伏%6）</translation>
    </message>
    <message>
        <source>Spread -%1</source>
        <translation>压差 -%1</translation>
    </message>
    <message>
        <source>; missing cell %1</source>
        <translation>；缺失单体 %1</translation>
    </message>
    <message>
        <source>; missing cells %1</source>
        <translation>；缺失单体 %1</translation>
    </message>
    <message>
        <source>Battery Module Option:</source>
        <translation>电池模块选择：</translation>
    </message>
    <message>
        <source>Module Period Setting:</source>
        <translation>模块周期设置：</translation>
    </message>
    <message>
        <source>Polls the modules back to back instead of one per More Module period</source>
        <translation>逐个连续轮询各模块，而不是每个多模块周期轮询一个</translation>
    </message>
    <message>
        <source>As fast as the line allows</source>
        <translation>按线路最快速度</translation>
    </message>
    <message>
        <source>Single Module:</source>
        <translation>单模块：</translation>
    </message>
    <message>
        <source>Automatic Addressing</source>
        <translation>自动编址</translation>
    </message>
    <message>
        <source>Auto GetAddress</source>
        <translation>自动获取地址</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Start Time</source>
        <translation>开始时间</translation>
    </message>
    <message>
        <source>End TIme</source>
        <translation>结束时间</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation>电压</translation>
    </message>
    <message>
        <source>Capacity</source>
        <translation>容量</translation>
    </message>
    <message>
        <source>Ambient Temp</source>
        <translation>环境温度</translation>
    </message>
    <message>
        <source>Get all Records</source>
        <translation>获取全部记录</translation>
    </message>
    <message>
        <source>Get Recent Records</source>
        <translation>获取最近记录</translation>
    </message>
    <message>
        <source>Save all Records</source>
        <translation>保存全部记录</translation>
    </message>
    <message>
        <source>Clear MCU Records</source>
        <translation>清除模块记录</translation>
    </message>
    <message>
        <source>Receiving records</source>
        <translation>正在接收记录</translation>
    </message>
    <message>
        <source>Save Records To</source>
        <translation>记录保存到</translation>
    </message>
    <message>
        <source>Read part of the records the number range of 0 ~ 256, please reset!</source>
        <translation>读取部分记录的数量范围为 0 ~ 256，请重新设置！</translation>
    </message>
    <message>
        <source>Creat Alarm Records File Fail！</source>
        <translation>创建告警记录文件失败！</translation>
    </message>
    <message>
        <source>Open Alarm Records File Fail!</source>
        <translation>打开告警记录文件失败！</translation>
    </message>
    <message>
        <source>Get Alarm Records Success!</source>
        <translation>获取告警记录成功！</translation>
    </message>
    <message>
        <source>Clear MCU Records Success!</source>
        <translation>清除模块记录成功！</translation>
    </message>
    <message>
        <source>%1 of %2 alarm records arrived; the transfer stopped.</source>
        <translation>收到 %1 / %2 条告警记录；传输已停止。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid integer value.</source>
        <translation>“%1”不是有效的整数。</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>“%1”不是有效的整数</translation>
    </message>
    <message>
        <source>Please make sure the battery number and query cycle !</source>
        <translation>请确认电池编号和查询周期！</translation>
    </message>
    <message>
        <source>VERSION INFORMATION</source>
        <translation>版本信息</translation>
    </message>
    <message>
        <source>Get Software Version</source>
        <translation>获取软件版本</translation>
    </message>
    <message>
        <source>MAIN VERSION</source>
        <translation>主版本</translation>
    </message>
    <message>
        <source>HYP-VERSION</source>
        <translation>次版本</translation>
    </message>
    <message>
        <source>EDIT VERSION</source>
        <translation>修订版本</translation>
    </message>
    <message>
        <source>EDIT TIME</source>
        <translation>修订时间</translation>
    </message>
    <message>
        <source>HARDWARE VERSION</source>
        <translation>硬件版本</translation>
    </message>
    <message>
        <source>FUNCTION VERSION</source>
        <translation>功能版本</translation>
    </message>
    <message>
        <source>TYPE</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>VALUE IN FACT</source>
        <translation>实际值</translation>
    </message>
    <message>
        <source>VALUE IN SAMPLE</source>
        <translation>采样值</translation>
    </message>
    <message>
        <source>SEND VALUE OF K</source>
        <translation>下载 K 值</translation>
    </message>
    <message>
        <source>LOAD VALUE OF K</source>
        <translation>上传 K 值</translation>
    </message>
    <message>
        <source>CHG.CURRENT</source>
        <translation>充电电流</translation>
    </message>
    <message>
        <source>DISCHG.CURRENT</source>
        <translation>放电电流</translation>
    </message>
    <message>
        <source>SEND VALUE OF B</source>
        <translation>下载 B 值</translation>
    </message>
    <message>
        <source>LOAD VALUE OF B</source>
        <translation>上传 B 值</translation>
    </message>
    <message>
        <source>SEND VALUE OF SK</source>
        <translation>下载 SK 值</translation>
    </message>
    <message>
        <source>LOAD VALUE OF SK</source>
        <translation>上传 SK 值</translation>
    </message>
    <message>
        <source>SEND VALUE OF SB</source>
        <translation>下载 SB 值</translation>
    </message>
    <message>
        <source>LOAD VALUE OF SB</source>
        <translation>上传 SB 值</translation>
    </message>
    <message>
        <source>max. deviation K/B %1, SK/SB %2</source>
        <translation>最大偏差 K/B %1，SK/SB %2</translation>
    </message>
    <message>
        <source>max. deviation %1</source>
        <translation>最大偏差 %1</translation>
    </message>
    <message>
        <source>Load KB</source>
        <translation>载入 KB</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Succeed to calacute KB of current in charge!</source>
        <translation>充电电流 KB 计算成功！</translation>
    </message>
    <message>
        <source>Fail to calacute KB of current in charge!</source>
        <translation>充电电流 KB 计算失败！</translation>
    </message>
    <message>
        <source>Succeed to calacute KB of current in discharge!</source>
        <translation>放电电流 KB 计算成功！</translation>
    </message>
    <message>
        <source>Fail to calacute KB of current in discharge!</source>
        <translation>放电电流 KB 计算失败！</translation>
    </message>
    <message>
        <source>Could not back up the coefficients to KB; nothing was written!</source>
        <translation>无法把系数备份到 KB；未写入任何内容！</translation>
    </message>
    <message>
        <source>ITEMS IN SAMPLE</source>
        <translation>采样项目</translation>
    </message>
    <message>
        <source>VOLT IN PORT</source>
        <translation>端口电压</translation>
    </message>
    <message>
        <source>Query ADC</source>
        <translation>查询 ADC</translation>
    </message>
    <message>
        <source>Query By Automatic</source>
        <translation>自动查询</translation>
    </message>
    <message>
        <source>s</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>Please turn off automatic query frist!</source>
        <translation>请先关闭自动查询！</translation>
    </message>
    <message>
        <source>Please turn off automatic query!</source>
        <translation>请关闭自动查询！</translation>
    </message>
    <message>
        <source>delete timer fail</source>
        <translation>删除定时器失败</translation>
    </message>
    <message>
        <source>Does it disconnect other modules?</source>
        <translation>是否断开其他模块？</translation>
    </message>
    <message>
        <source>Convertion:</source>
        <translation>切换：</translation>
    </message>
    <message>
        <source>Input Password:</source>
        <translation>输入密码：</translation>
    </message>
    <message>
        <source>Please login frist!</source>
        <translation>请先登录！</translation>
    </message>
    <message>
        <source>Please open port frist!</source>
        <translation>请先打开串口！</translation>
    </message>
    <message>
        <source>Serial port is not open...</source>
        <translation>串口未打开...</translation>
    </message>
    <message>
        <source>Succeed to open serail port!</source>
        <translation>打开串口成功！</translation>
    </message>
    <message>
        <source>Succeed to close serail port!</source>
        <translation>关闭串口成功！</translation>
    </message>
    <message>
        <source>No Version.dat for read！</source>
        <translation>没有可读取的 Version.dat！</translation>
    </message>
    <message>
        <source>No Version.dat for write!</source>
        <translation>没有可写入的 Version.dat！</translation>
    </message>
    <message>
        <source>No paraRecord.dat for read！</source>
        <translation>没有可读取的 paraRecord.dat！</translation>
    </message>
    <message>
        <source>No paraRecord.dat for write!</source>
        <translation>没有可写入的 paraRecord.dat！</translation>
    </message>
    <message>
        <source>Please check period setting!</source>
        <translation>请检查周期设置！</translation>
    </message>
    <message>
        <source>Please input numeric!</source>
        <translation>请输入数字！</translation>
    </message>
    <message>
        <source>Save the ticked modules with Confirm, then tick Execute to poll them.</source>
        <translation>用“确定”保存勾选的模块，再勾选“执行”开始轮询。</translation>
    </message>
    <message>
        <source>%1 module saved for polling.</source>
        <translation>已保存 %1 个模块用于轮询。</translation>
    </message>
    <message>
        <source>%1 modules saved for polling.</source>
        <translation>已保存 %1 个模块用于轮询。</translation>
    </message>
    <message>
        <source>Serial port lost: %1</source>
        <translation>串口丢失：%1</translation>
    </message>
    <message>
        <source>Reconnecting to %1 stopped</source>
        <translation>已停止重连 %1</translation>
    </message>
    <message>
        <source>Reconnecting to %1... %2 s</source>
        <translation>正在重连 %1... %2 秒</translation>
    </message>
    <message>
        <source>%1 cannot be used (%2)</source>
        <translation>%1 无法使用（%2）</translation>
    </message>
    <message>
        <source>%1 cannot be written (%2)</source>
        <translation>%1 无法写入（%2）</translation>
    </message>
    <message>
        <source>%1: the BMS edition is used.</source>
        <translation>%1：使用 BMS 版本。</translation>
    </message>
    <message>
        <source>%1: the edition is not kept for the next start.</source>
        <translation>%1：版本不会保留到下次启动。</translation>
    </message>
    <message>
        <source>%1: the module selection and periods are not read from it.</source>
        <translation>%1：未从中读取模块选择和周期。</translation>
    </message>
    <message>
        <source>%1: the module selection and periods are not saved.</source>
        <translation>%1：模块选择和周期未保存。</translation>
    </message>
    <message>
        <source>%1: the defaults are used and nothing is saved to it.</source>
        <translation>%1：使用默认值，且不会保存到该文件。</translation>
    </message>
    <message>
        <source>Fail to write %1: the line-speed setting is not kept.</source>
        <translation>写入 %1 失败：线速轮询设置未保留。</translation>
    </message>
    <message>
        <source>Fail to write %1!</source>
        <translation>写入 %1 失败！</translation>
    </message>
    <message>
        <source>Frame capture not started: %1</source>
        <translation>报文记录未开始：%1</translation>
    </message>
    <message>
        <source>Replay a frame capture</source>
        <translation>回放报文记录</translation>
    </message>
    <message>
        <source>Record frames</source>
        <translation>记录报文</translation>
    </message>
    <message>
        <source>Save the trends as a picture</source>
        <translation>把趋势保存为图片</translation>
    </message>
    <message>
        <source>Save the trends as CSV</source>
        <translation>把趋势保存为 CSV</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>%1...  Succeed!</source>
        <translation>%1...  成功！</translation>
    </message>
    <message>
        <source>%1Fail for recive length</source>
        <translation>%1失败：接收长度错误</translation>
    </message>
    <message>
        <source>%1Fail for CMD length</source>
        <translation>%1失败：命令长度错误</translation>
    </message>
    <message>
        <source>%1Fail for board type</source>
        <translation>%1失败：板类型错误</translation>
    </message>
    <message>
        <source>%1Fail for CMD ID</source>
        <translation>%1失败：命令码错误</translation>
    </message>
    <message>
        <source>%1Fail for handle</source>
        <translation>%1失败：标志错误</translation>
    </message>
    <message>
        <source>%1Fail for check sum</source>
        <translation>%1失败：校验和错误</translation>
    </message>
    <message>
        <source>%1Fail for operation</source>
        <translation>%1失败：操作失败</translation>
    </message>
    <message>
        <source>%1Fail for logout</source>
        <translation>%1失败：未登录</translation>
    </message>
    <message>
        <source>%1Fail for address</source>
        <translation>%1失败：地址错误</translation>
    </message>
    <message>
        <source>%1Fail for others</source>
        <translation>%1失败：其他原因</translation>
    </message>
    <message>
        <source>%1Fail for default</source>
        <translation>%1失败：未知原因</translation>
    </message>
    <message>
        <source>Query SBS data</source>
        <translation>查询 SBS 数据</translation>
    </message>
    <message>
        <source>Query IO state</source>
        <translation>查询 IO 状态</translation>
    </message>
    <message>
        <source>Query version</source>
        <translation>查询版本</translation>
    </message>
    <message>
        <source>Query KB</source>
        <translation>查询 KB</translation>
    </message>
    <message>
        <source>Set KB</source>
        <translation>设置 KB</translation>
    </message>
    <message>
        <source>set BMS</source>
        <translation>设置 BMS</translation>
    </message>
    <message>
        <source>Open tube in charge</source>
        <translation>打开充电管</translation>
    </message>
    <message>
        <source>Turn off tube in charge</source>
        <translation>关闭充电管</translation>
    </message>
    <message>
        <source>open tube in discharge</source>
        <translation>打开放电管</translation>
    </message>
    <message>
        <source>Turn off tube in discharge</source>
        <translation>关闭放电管</translation>
    </message>
    <message>
        <source>Query reason for exit in history</source>
        <translation>查询历史退出原因</translation>
    </message>
    <message>
        <source>Query serial number</source>
        <translation>查询序列号</translation>
    </message>
    <message>
        <source>Set serial number</source>
        <translation>设置序列号</translation>
    </message>
    <message>
        <source>Query SBS data by serial number</source>
        <translation>按序列号查询 SBS 数据</translation>
    </message>
    <message>
        <source>Query BMS</source>
        <translation>查询 BMS</translation>
    </message>
    <message>
        <source>Sample V</source>
        <translation>电压采样</translation>
    </message>
    <message>
        <source>Sample A</source>
        <translation>电流采样</translation>
    </message>
    <message>
        <source>Automatic send data []</source>
        <translation>自动发送数据 []</translation>
    </message>
    <message>
        <source>Fail to load KB!</source>
        <translation>载入 KB 失败！</translation>
    </message>
    <message>
        <source>Fail to save KB!</source>
        <translation>保存 KB 失败！</translation>
    </message>
    <message>
        <source>Succeed to load KB!</source>
        <translation>载入 KB 成功！</translation>
    </message>
    <message>
        <source>Succeed to save KB!</source>
        <translation>保存 KB 成功！</translation>
    </message>
    <message>
        <source>Not logged in, so the modules&apos; answers are refused: log in on the selected address before switching to parallel mode, or run Auto GetAddress first.</source>
        <translation>未登录，模块会拒绝应答：请先在所选地址登录再切换到多模块模式，或先运行自动获取地址。</translation>
    </message>
    <message>
        <source>No module to poll: untick Execute, tick the modules on Parameter Setting (or run Auto GetAddress) and save them with Confirm.</source>
        <translation>没有可轮询的模块：请取消勾选“执行”，在参数设置页勾选模块（或运行自动获取地址），再用“确定”保存。</translation>
    </message>
    <message>
        <source>Before not present data query success tips, please do not perform other queries!</source>
        <translation>在提示数据查询成功之前，请勿进行其他查询！</translation>
    </message>
    <message>
        <source>Automatic addressing needs about 30 s, before prompts to complete, please wait!</source>
        <translation>自动编址约需 30 秒，提示完成之前请等待！</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>它是一个文件夹</translation>
    </message>
    <message>
        <source>it cannot be opened (%1)</source>
        <translation>无法打开（%1）</translation>
    </message>
    <message>
        <source>it cannot be read (%1)</source>
        <translation>无法读取（%1）</translation>
    </message>
    <message>
        <source>it cannot be written (%1)</source>
        <translation>无法写入（%1）</translation>
    </message>
    <message>
        <source>it is larger than %1 kB</source>
        <translation>大于 %1 kB</translation>
    </message>
    <message>
        <source>it cannot be created</source>
        <translation>无法创建</translation>
    </message>
    <message>
        <source>it is not a text file</source>
        <translation>不是文本文件</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>Error opening serial port %1: %2</source>
        <translation>打开串口 %1 出错：%2</translation>
    </message>
    <message>
        <source>device removed or no longer available</source>
        <translation>设备已移除或不可用</translation>
    </message>
    <message>
        <source>read failed</source>
        <translation>读取失败</translation>
    </message>
    <message>
        <source>write failed</source>
        <translation>写入失败</translation>
    </message>
    <message>
        <source>access denied</source>
        <translation>拒绝访问</translation>
    </message>
    <message>
        <source>device not found</source>
        <translation>找不到设备</translation>
    </message>
    <message>
        <source>device error</source>
        <translation>设备错误</translation>
    </message>
    <message>
        <source>Cell</source>
        <translation>单体</translation>
    </message>
    <message>
        <source>Highest cell</source>
        <translation>最高单体</translation>
    </message>
    <message>
        <source>Lowest cell</source>
        <translation>最低单体</translation>
    </message>
    <message>
        <source>Highest temperature</source>
        <translation>最高温度</translation>
    </message>
    <message>
        <source>Lowest temperature</source>
        <translation>最低温度</translation>
    </message>
    <message>
        <source>Comm Fail</source>
        <translation>通信失败</translation>
    </message>
    <message>
        <source>Batt Temp.1</source>
        <translation>电池温度1</translation>
    </message>
    <message>
        <source>Batt Temp.2</source>
        <translation>电池温度2</translation>
    </message>
    <message>
        <source>Batt Temp.3</source>
        <translation>电池温度3</translation>
    </message>
    <message>
        <source>Batt Temp.4</source>
        <translation>电池温度4</translation>
    </message>
    <message>
        <source>Vol.1</source>
        <translation>电压1</translation>
    </message>
    <message>
        <source>Vol.2</source>
        <translation>电压2</translation>
    </message>
    <message>
        <source>Vol.3</source>
        <translation>电压3</translation>
    </message>
    <message>
        <source>Vol.4</source>
        <translation>电压4</translation>
    </message>
    <message>
        <source>Vol.5</source>
        <translation>电压5</translation>
    </message>
    <message>
        <source>Vol.6</source>
        <translation>电压6</translation>
    </message>
    <message>
        <source>Vol.7</source>
        <translation>电压7</translation>
    </message>
    <message>
        <source>Vol.8</source>
        <translation>电压8</translation>
    </message>
    <message>
        <source>Vol.9</source>
        <translation>电压9</translation>
    </message>
    <message>
        <source>Vol.10</source>
        <translation>电压10</translation>
    </message>
    <message>
        <source>Vol.11</source>
        <translation>电压11</translation>
    </message>
    <message>
        <source>Vol.12</source>
        <translation>电压12</translation>
    </message>
    <message>
        <source>Vol.13</source>
        <translation>电压13</translation>
    </message>
    <message>
        <source>Vol.14</source>
        <translation>电压14</translation>
    </message>
    <message>
        <source>Vol.15</source>
        <translation>电压15</translation>
    </message>
    <message>
        <source>Vol.16</source>
        <translation>电压16</translation>
    </message>
    <message>
        <source>Fail to write database %1: %2</source>
        <translation>写入数据库 %1 失败：%2</translation>
    </message>
    <message>
        <source>Database %1 is written again: %2 rows kept meanwhile were written late, %3 dropped.</source>
        <translation>数据库 %1 已恢复写入：期间保留的 %2 行已补写，丢弃 %3 行。</translation>
    </message>
    <message>
        <source>%1 is written again: %2 lines kept meanwhile were written late, %3 dropped.</source>
        <translation>%1 已恢复写入：期间保留的 %2 行已补写，丢弃 %3 行。</translation>
    </message>
    <message>
        <source>Rows not forwarded to database server %1 (kept and sent later): %2</source>
        <translation>记录未转发到数据库服务器 %1（已保留，稍后发送）：%2</translation>
    </message>
    <message>
        <source>Database server %1 is reachable again.</source>
        <translation>数据库服务器 %1 已恢复连接。</translation>
    </message>
    <message>
        <source>Records not written at close: %1.</source>
        <translation>关闭时未写入的记录：%1。</translation>
    </message>
    <message>
        <source>Fail to open record file!</source>
        <translation>打开记录文件失败！</translation>
    </message>
    <message>
        <source>Fail to build record file!</source>
        <translation>创建记录文件失败！</translation>
    </message>
    <message>
        <source>%1; answers without serial number (0x83) %2: parallel polling stores only answers with it (0x92)</source>
        <translation>%1；无序列号的应答（0x83）%2 次：多模块轮询只保存带序列号的应答（0x92）</translation>
    </message>
    <message>
        <source>%1 Only members of group %2 may open it: run sudo usermod -aG %2 $USER, then log out and log in again.</source>
        <translation>%1 只有 %2 组的成员可以打开它：请运行 sudo usermod -aG %2 $USER，然后注销并重新登录。</translation>
    </message>
    <message>
        <source>%1 This user was added to group %2 after logging in: log out and log in again.</source>
        <translation>%1 此用户是在登录之后才加入 %2 组的：请注销并重新登录。</translation>
    </message>
    <message>
        <source>%1 Only its owner %2 may open it.</source>
        <translation>%1 只有其所有者 %2 可以打开它。</translation>
    </message>
    <message>
        <source>%1 It is in use by %2.</source>
        <translation>%1 它正被 %2 占用。</translation>
    </message>
    <message>
        <source>%1 ModemManager probes serial adapters for a few seconds after they are plugged in: wait and try again, and install the udev rule that makes it leave them alone (see the README).</source>
        <translation>%1 ModemManager 会在串口适配器插入后的几秒内探测它：请稍候再试，并安装让 ModemManager 不再处理这些适配器的 udev 规则（见 README）。</translation>
    </message>
    <message>
        <source>%1 brltty is running and takes many USB serial adapters (CH340, CP210x) for braille displays: without a braille display, remove it (sudo apt remove brltty) and plug the adapter in again.</source>
        <translation>%1 brltty 正在运行，会把许多 USB 串口适配器（CH340、CP210x）当作盲文显示器占用：如不使用盲文显示器，请卸载它（sudo apt remove brltty），然后重新插入适配器。</translation>
    </message>
    <message>
        <source>创建精确定时任务失败</source>
        <translation>创建精确定时任务失败</translation>
    </message>
    <message>
        <source> Run State </source>
        <translation> 运行状态 </translation>
    </message>
    <message>
        <source> Bus Overview </source>
        <translation> 总线概览 </translation>
    </message>
    <message>
        <source> TSBS Query </source>
        <translation> TSBS 查询 </translation>
    </message>
    <message>
        <source> Trends </source>
        <translation> 趋势 </translation>
    </message>
    <message>
        <source> Parameter Setting </source>
        <translation> 参数设置 </translation>
    </message>
    <message>
        <source> Calibrate Module </source>
        <translation> 模块校准 </translation>
    </message>
    <message>
        <source> Information </source>
        <translation> 信息 </translation>
    </message>
    <message>
        <source> Auto Query </source>
        <translation> 自动查询 </translation>
    </message>
    <message>
        <source> ADC Parameter </source>
        <translation> ADC 参数 </translation>
    </message>
    <message>
        <source> History Alarm </source>
        <translation> 历史告警 </translation>
    </message>
    <message>
        <source> System Monitor </source>
        <translation> 系统监控 </translation>
    </message>
    <message>
        <source>CELL [%1]  VOLT</source>
        <translation>单体[%1] 电压</translation>
    </message>
    <message>
        <source>CELL [%1]  TEMP.</source>
        <translation>单体[%1] 温度</translation>
    </message>
    <message>
        <source>打开数据记录文件出错！</source>
        <translation>打开数据记录文件出错！</translation>
    </message>
    <message>
        <source>创建ADC记录文件出错！</source>
        <translation>创建ADC记录文件出错！</translation>
    </message>
    <message>
        <source>CELL [%1]</source>
        <translation>单体[%1]</translation>
    </message>
    <message>
        <source>Small CURRENT [%1] IN FACT</source>
        <translation>小电流[%1] 实际值</translation>
    </message>
    <message>
        <source>CURRENT [%1] IN FACT</source>
        <translation>电流[%1] 实际值</translation>
    </message>
    <message>
        <source>Small CURRENT [%1] IN SAMPLE</source>
        <translation>小电流[%1] 采样值</translation>
    </message>
    <message>
        <source>CURRENT [%1] IN SAMPLE</source>
        <translation>电流[%1] 采样值</translation>
    </message>
    <message>
        <source>导入KB参数成功!</source>
        <translation>导入KB参数成功!</translation>
    </message>
    <message>
        <source>导入KB参数失败!</source>
        <translation>导入KB参数失败!</translation>
    </message>
    <message>
        <source>保存KB参数成功!</source>
        <translation>保存KB参数成功!</translation>
    </message>
    <message>
        <source>保存KB参数出错!</source>
        <translation>保存KB参数出错!</translation>
    </message>
    <message>
        <source>Clear Records </source>
        <translation>清空表格 </translation>
    </message>
    <message>
        <source>将清空存储器中所有历史数据，请检测是否已保存所需数据!</source>
        <translation>将清空存储器中所有历史数据，请检测是否已保存所需数据!</translation>
    </message>
    <message>
        <source>Alarm Records(*.csv)|*.csv</source>
        <translation>告警记录(*.csv)|*.csv</translation>
    </message>
    <message>
        <source>  Num</source>
        <translation>  序号</translation>
    </message>
    <message>
        <source>  Start Time</source>
        <translation>  开始时间</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source> battery quantity is  %1PCS ，Please make sure the battery number!</source>
        <translation> 电池数量为 %1 个，请确认电池数量！</translation>
    </message>
    <message>
        <source>CELL [%1]   VOLT</source>
        <translation>单体[%1] 电压</translation>
    </message>
    <message>
        <source>CELL [%1]   TEMP.</source>
        <translation>单体[%1] 温度</translation>
    </message>
    <message>
        <source>State %1</source>
        <translation>状态 %1</translation>
    </message>
    <message>
        <source>%1 Prot/Fail</source>
        <translation>%1 保护/故障</translation>
    </message>
    <message>
        <source>%1 Alarm</source>
        <translation>%1 告警</translation>
    </message>
    <message>
        <source>未校准红灯亮，已校准灭</source>
        <translation>未校准红灯亮，已校准灭</translation>
    </message>
    <message>
        <source>Reverse Connection </source>
        <translation>反接 </translation>
    </message>
    <message>
        <source>     Full:</source>
        <translation>     充满：</translation>
    </message>
    <message>
        <source>     Idle:</source>
        <translation>     静置：</translation>
    </message>
    <message>
        <source> Alarm:</source>
        <translation> 告警：</translation>
    </message>
    <message>
        <source>       Prot/Fail:</source>
        <translation>       保护/故障：</translation>
    </message>
    <message>
        <source> Comm Fail:</source>
        <translation> 通信失败：</translation>
    </message>
    <message>
        <source>  PACK     VOLT</source>
        <translation>  总电压</translation>
    </message>
    <message>
        <source>  BATT     VOLT</source>
        <translation>  电池电压</translation>
    </message>
    <message>
        <source>   FAIL        STATE</source>
        <translation>   故障状态</translation>
    </message>
    <message>
        <source>导入BMS初始参数    </source>
        <translation>导入BMS初始参数    </translation>
    </message>
    <message>
        <source>清除所有BMS参数    </source>
        <translation>清除所有BMS参数    </translation>
    </message>
    <message>
        <source>保存并清空    </source>
        <translation>保存并清空    </translation>
    </message>
    <message>
        <source>KB|*.kb</source>
        <translation>KB|*.kb</translation>
    </message>
    <message>
        <source>               温度 K：</source>
        <translation>               温度 K：</translation>
    </message>
    <message>
        <source>查询 KB</source>
        <translation>查询 KB</translation>
    </message>
    <message>
        <source>修改 KB</source>
        <translation>修改 KB</translation>
    </message>
    <message>
        <source>电压采样</source>
        <translation>电压采样</translation>
    </message>
    <message>
        <source>计算电压K</source>
        <translation>计算电压K</translation>
    </message>
    <message>
        <source>电流采样</source>
        <translation>电流采样</translation>
    </message>
    <message>
        <source>计算电流KB</source>
        <translation>计算电流KB</translation>
    </message>
    <message>
        <source>载入默认K值(10000)    </source>
        <translation>载入默认K值(10000)    </translation>
    </message>
    <message>
        <source>上传K赋给下载K    </source>
        <translation>上传K赋给下载K    </translation>
    </message>
    <message>
        <source>载入默认KB(10000/0)    </source>
        <translation>载入默认KB(10000/0)    </translation>
    </message>
    <message>
        <source>上传KB赋给下载KB    </source>
        <translation>上传KB赋给下载KB    </translation>
    </message>
    <message>
        <source>CHG.: </source>
        <translation>充电： </translation>
    </message>
    <message>
        <source>DISCHG.: </source>
        <translation>放电： </translation>
    </message>
    <message>
        <source>Frame capture|*.capture</source>
        <translation>报文记录|*.capture</translation>
    </message>
    <message>
        <source> Address: </source>
        <translation> 地址： </translation>
    </message>
    <message>
        <source> Hint: </source>
        <translation> 提示： </translation>
    </message>
    <message>
        <source>Convert Version(&amp;C) </source>
        <translation>切换版本(&amp;C) </translation>
    </message>
    <message>
        <source>Get Current </source>
        <translation>获取 </translation>
    </message>
    <message>
        <source>Module [%1]</source>
        <translation>模块 [%1]</translation>
    </message>
    <message>
        <source> More Module:</source>
        <translation> 多模块：</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>执行</translation>
    </message>
    <message>
        <source>【S】</source>
        <translation>【S】</translation>
    </message>
    <message>
        <source>PNG picture|*.png</source>
        <translation>PNG 图片|*.png</translation>
    </message>
    <message>
        <source>CSV file|*.csv</source>
        <translation>CSV 文件|*.csv</translation>
    </message>
    <message>
        <source>%1, %2 baud, open</source>
        <translation>%1，%2 波特，已打开</translation>
    </message>
    <message>
        <source>%1, %2 baud, closed</source>
        <translation>%1，%2 波特，已关闭</translation>
    </message>
    <message>
        <source>%1, %2 baud, reconnecting</source>
        <translation>%1，%2 波特，正在重新连接</translation>
    </message>
    <message>
        <source>Replay of %1, recorded %2: not logged</source>
        <translation>回放 %1（录制于 %2）：不记录</translation>
    </message>
    <message>
        <source>Replay of %1: not logged</source>
        <translation>回放 %1：不记录</translation>
    </message>
    <message>
        <source>End of replay of %1: nothing was logged</source>
        <translation>%1 回放结束：未记录任何数据</translation>
    </message>
    <message>
        <source>Single mode</source>
        <translation>单机模式</translation>
    </message>
    <message>
        <source>Parallel mode, every %1 s</source>
        <translation>并行模式，每 %1 秒</translation>
    </message>
    <message>
        <source>Parallel mode, line speed</source>
        <translation>并行模式，线路最快速度</translation>
    </message>
    <message>
        <source>Round %1 s, %2 of %3 answered</source>
        <translation>一轮 %1 秒，%3 个模块中 %2 个应答</translation>
    </message>
    <message>
        <source>REC %1, %2</source>
        <translation>录制 %1，%2</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Frame capture stopped: %1 (%2)</source>
        <translation>报文记录已停止：%1（%2）</translation>
    </message>
    <message>
        <source>Records every frame sent and received into a capture file that can be replayed</source>
        <translation>将收发的每个报文记录到可回放的文件中</translation>
    </message>
    <message>
        <source>Stop recording(&amp;R)</source>
        <translation>停止记录(&amp;R)</translation>
    </message>
    <message>
        <source>Opens or closes the port chosen under Port Setting</source>
        <translation>打开或关闭“串口设置”中选定的串口</translation>
    </message>
    <message>
        <source>Logs in to or out of the module at the selected address</source>
        <translation>登录或退出所选地址的模块</translation>
    </message>
    <message>
        <source>Switches between one module and parallel polling of the bus</source>
        <translation>在单模块与总线并行轮询之间切换</translation>
    </message>
    <message>
        <source>Loads calibration coefficients from a .kb file</source>
        <translation>从 .kb 文件载入校准系数</translation>
    </message>
    <message>
        <source>Saves the calibration coefficients to a .kb file</source>
        <translation>将校准系数保存到 .kb 文件</translation>
    </message>
    <message>
        <source>Closes the program</source>
        <translation>关闭程序</translation>
    </message>
    <message>
        <source>The address of the module that requests go to</source>
        <translation>请求发往的模块地址</translation>
    </message>
    <message>
        <source>Polls the modules saved on Parameter Setting, one after another</source>
        <translation>依次轮询“参数设置”中保存的模块</translation>
    </message>
    <message>
        <source>Records of a replay are shown but written to no record log or database</source>
        <translation>回放的记录只显示，不写入任何记录文件或数据库</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 小时</translation>
    </message>
</context>
</TS>
