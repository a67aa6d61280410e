<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>bms</name>
    <message>
        <source>执行</source>
        <translation>Execute</translation>
    </message>
    <message>
        <source>查询 KB</source>
        <translation>Read KB</translation>
    </message>
    <message>
        <source>修改 KB</source>
        <translation>Write KB</translation>
    </message>
    <message>
        <source>电压采样</source>
        <translation>Sample Voltage</translation>
    </message>
    <message>
        <source>计算电压K</source>
        <translation>Compute Voltage K</translation>
    </message>
    <message>
        <source>电流采样</source>
        <translation>Sample Current</translation>
    </message>
    <message>
        <source>计算电流KB</source>
        <translation>Compute Current KB</translation>
    </message>
    <message>
        <source>未校准红灯亮，已校准灭</source>
        <translation>Red: not calibrated; off: calibrated</translation>
    </message>
    <message>
        <source>【S】</source>
        <translation>[s]</translation>
    </message>
    <message>
        <source>创建精确定时任务失败</source>
        <translation>Failed to create the precise timer</translation>
    </message>
    <message>
        <source>将清空存储器中所有历史数据，请检测是否已保存所需数据!</source>
        <translation>All history data in the module&apos;s memory will be erased. Please check that the data you need has been saved!</translation>
    </message>
    <message>
        <source>打开数据记录文件出错！</source>
        <translation>Error opening the data record file!</translation>
    </message>
    <message>
        <source>创建ADC记录文件出错！</source>
        <translation>Error creating the ADC record file!</translation>
    </message>
    <message>
        <source>导入KB参数成功!</source>
        <translation>KB parameters imported!</translation>
    </message>
    <message>
        <source>导入KB参数失败!</source>
        <translation>Failed to import the KB parameters!</translation>
    </message>
    <message>
        <source>保存KB参数成功!</source>
        <translation>KB parameters saved!</translation>
    </message>
    <message>
        <source>保存KB参数出错!</source>
        <translation>Error saving the KB parameters!</translation>
    </message>
    <message>
        <source>KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orvan BMS Software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright (C) 2017-2026 Orvan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please turn off automatic query frist!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete timer fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Does it disconnect other modules?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convertion:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not back up the coefficients to KB; nothing was written!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the BMS edition is used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the edition is not kept for the next start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Version.dat for read！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Version.dat for write!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconnecting to %1 stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconnecting to %1... %2 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please input numeric!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 module saved for polling.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 modules saved for polling.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail to write %1: the line-speed setting is not kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not logged in, so the modules&apos; answers are refused: log in on the selected address before switching to parallel mode, or run Auto GetAddress first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No module to poll: untick Execute, tick the modules on Parameter Setting (or run Auto GetAddress) and save them with Confirm.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the ticked modules with Confirm, then tick Execute to poll them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Run State </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Bus Overview </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> TSBS Query </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Trends </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Parameter Setting </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Calibrate Module </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Information </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Auto Query </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> ADC Parameter </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> History Alarm </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> System Monitor </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NoModule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ITEMS IN SAMPLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VOLT IN PORT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VALUE IN SAMPLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CELL [%1]  VOLT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CELL [%1]  TEMP.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CHG.CURRENT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DISCHG.CURRENT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TYPE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VALUE IN FACT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SEND VALUE OF K</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LOAD VALUE OF K</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PACK  VOLT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CELL [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Small CURRENT [%1] IN FACT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CURRENT [%1] IN FACT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Small CURRENT [%1] IN SAMPLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CURRENT [%1] IN SAMPLE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SEND VALUE OF B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LOAD VALUE OF B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SEND VALUE OF SK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LOAD VALUE OF SK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SEND VALUE OF SB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LOAD VALUE OF SB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Charge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>max. deviation %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>max. deviation K/B %1, SK/SB %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Succeed to calacute KB of current in charge!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail to calacute KB of current in charge!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Succeed to calacute KB of current in discharge!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail to calacute KB of current in discharge!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Succeed to load KB!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail to load KB!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Succeed to save KB!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail to save KB!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 alarm records arrived; the transfer stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid integer value.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get all Records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get Recent Records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Records </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save all Records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear MCU Records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Before not present data query success tips, please do not perform other queries!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read part of the records the number range of 0 ~ 256, please reset!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get Alarm Records Success!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear MCU Records Success!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creat Alarm Records File Fail！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Alarm Records File Fail!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Records To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm Records(*.csv)|*.csv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Num</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End TIme</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capacity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ambient Temp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batt Temp.1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batt Temp.2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batt Temp.3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batt Temp.4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.9</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.10</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.11</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.12</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.13</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.14</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.15</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vol.16</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  Num</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  Start Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAIN VERSION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HYP-VERSION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EDIT VERSION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EDIT TIME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HARDWARE VERSION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FUNCTION VERSION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows not forwarded to database server %1 (kept and sent later): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database server %1 is reachable again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query SBS data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query ADC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query IO state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>set BMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open tube in charge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn off tube in charge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>open tube in discharge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn off tube in discharge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query reason for exit in history</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query SBS data by serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query BMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be opened (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be read (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is larger than %1 kB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be used (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it cannot be written (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be written (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic send data []</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample V</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a text file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the defaults are used and nothing is saved to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1...  Succeed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Fail for recive length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Fail for CMD length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Fail for board type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Fail for CMD ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Fail for handle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Fail for check sum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Fail for operation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Fail for logout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Fail for address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Fail for others</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1Fail for default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial port lost: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Succeed to open serail port!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Succeed to close serail port!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial port is not open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please turn off automatic query!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please login frist!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please open port frist!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail to open record file!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail to build record file!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail to write database %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Records not written at close: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database %1 is written again: %2 rows kept meanwhile were written late, %3 dropped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is written again: %2 lines kept meanwhile were written late, %3 dropped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Only members of group %2 may open it: run sudo usermod -aG %2 $USER, then log out and log in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 This user was added to group %2 after logging in: log out and log in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Only its owner %2 may open it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 It is in use by %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 ModemManager probes serial adapters for a few seconds after they are plugged in: wait and try again, and install the udev rule that makes it leave them alone (see the README).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 brltty is running and takes many USB serial adapters (CH340, CP210x) for braille displays: without a braille display, remove it (sudo apt remove brltty) and plug the adapter in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device removed or no longer available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>read failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>write failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>access denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error opening serial port %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> battery quantity is  %1PCS ，Please make sure the battery number!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic addressing needs about 30 s, before prompts to complete, please wait!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CELL [%1]   VOLT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CELL [%1]   TEMP.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SEQUENCE NUMBER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PACK      VOLT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BATT      VOLT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CURRENT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SOC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SOC %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pack mV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current mA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spread mV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max Temp.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Age</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comm Fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Idle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discharge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Prot/Fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; missing cell %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; missing cells %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spread -%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spread %1 mV  (highest cell %2: %3 mV, lowest cell %4: %5 mV%6)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm/Prot State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Others</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Battery State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Heater</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full.Count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volt.Cal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cur.Cal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chg.Cur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pack Volt Over</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module Volt Over</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cell Volt Over</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module Volt Low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cell Volt Low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chg.Current Over</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dischg.Current Over</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chg.Temp Over</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dischg.Temp Over</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chg.Temp Low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dischg.Temp Low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SOC Low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dischg Short Circuit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reverse Connection </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lew.Temp over Chg.Curr 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lew.Temp over Chg.Curr 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lew.Temp over Chg.Volt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chg Short Circuit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Volt.Sensor Fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temp.Sensor Fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chg.Tube Fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dischg.Tube Fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cell Broken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Heater Fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch Of Panel Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chg.Circuit Fail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As fast as the line allows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>requests %1, answers %2, timeouts %3, bad frames %4, last %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; answers without serial number (0x83) %2: parallel polling stores only answers with it (0x92)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FAIL        STATE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection Reverse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module [%1]   Serial Number:  %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the module selection and periods are not saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the module selection and periods are not read from it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No paraRecord.dat for read！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No paraRecord.dat for write!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please check period setting!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please make sure the battery number and query cycle !</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Meaning Of Color For Runing State Of Battery:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Charge:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discharge:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>     Full:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>     Idle:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Alarm:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>       Prot/Fail:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Comm Fail:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  PACK     VOLT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  BATT     VOLT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Degree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OTHERS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ALARM      STATE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PROTECT  STATE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>   FAIL        STATE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BALANCE  STATE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BATTERY  STATE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SOC.HEALTH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DISCHG.TIMES</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TOTLE  DISCHG.SOC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RECORD  TIME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AH</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pack voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highest cell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lowest cell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highest temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lowest temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导入BMS初始参数    </source>
        <translation>Import Initial BMS Parameters    </translation>
    </message>
    <message>
        <source>清除所有BMS参数    </source>
        <translation>Clear All BMS Parameters    </translation>
    </message>
    <message>
        <source>保存并清空    </source>
        <translation>Save and Clear    </translation>
    </message>
    <message>
        <source>Query By Automatic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Period Setting:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receiving records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The modules of the bus with their last records; the worst of each column is marked. Click a header to sort, a row to see the module&apos;s record.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KB|*.kb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>               温度 K：</source>
        <translation>               Temperature K:</translation>
    </message>
    <message>
        <source>载入默认K值(10000)    </source>
        <translation>Load Default K (10000)    </translation>
    </message>
    <message>
        <source>上传K赋给下载K    </source>
        <translation>Copy Read K to Write K    </translation>
    </message>
    <message>
        <source>载入默认KB(10000/0)    </source>
        <translation>Load Default KB (10000/0)    </translation>
    </message>
    <message>
        <source>上传KB赋给下载KB    </source>
        <translation>Copy Read KB to Write KB    </translation>
    </message>
    <message>
        <source>Load KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CHG.: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DISCHG.: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lowest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Balancing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cell voltages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replay...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play a frame capture back as the port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port Number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Baud Rate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data Bit:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parity Bit:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Bit:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconnect automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame capture|*.capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame capture not started: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>As specified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language(&amp;L)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replay a frame capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Address: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Execute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Hint: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port Setting(&amp;P)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version Setting(&amp;V)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Convert Version(&amp;C) </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record frames(&amp;R)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About(&amp;A)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit(&amp;X)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Communication Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Requests:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answers:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeouts:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bad frames:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last round trip:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link Statistics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ensure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get Current </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Records</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module [%1]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Battery Module Option:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module Period Setting:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Polls the modules back to back instead of one per More Module period</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> More Module:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single Module:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic Addressing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto GetAddress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Query Once:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic Query:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial Number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cell voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>8 h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>24 h</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Whole Span</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mouse wheel: zoom; drag: pan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save PNG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>address %1 (the selected address)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Module %1: %2 points shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; reading the record log...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; %1 from the record log (read in %2 ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; the record log could not be read: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; zoomed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the trends as a picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PNG picture|*.png</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the trends as CSV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV file|*.csv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail to write %1!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VERSION INFORMATION</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get Software Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2 baud, open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2 baud, closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2 baud, reconnecting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replay of %1, recorded %2: not logged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replay of %1: not logged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End of replay of %1: nothing was logged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parallel mode, every %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parallel mode, line speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round %1 s, %2 of %3 answered</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REC %1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame capture stopped: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Records every frame sent and received into a capture file that can be replayed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop recording(&amp;R)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opens or closes the port chosen under Port Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logs in to or out of the module at the selected address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switches between one module and parallel polling of the bus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loads calibration coefficients from a .kb file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saves the calibration coefficients to a .kb file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closes the program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The address of the module that requests go to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Polls the modules saved on Parameter Setting, one after another</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Records of a replay are shown but written to no record log or database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
