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
        <source>温度 K：</source>
        <translation>Temperature K:</translation>
    </message>
    <message>
        <source>载入默认K值(10000)</source>
        <translation>Load Default K (10000)</translation>
    </message>
    <message>
        <source>上传K赋给下载K</source>
        <translation>Copy Read K to Write K</translation>
    </message>
    <message>
        <source>载入默认KB(10000/0)</source>
        <translation>Load Default KB (10000/0)</translation>
    </message>
    <message>
        <source>上传KB赋给下载KB</source>
        <translation>Copy Read KB to Write KB</translation>
    </message>
    <message>
        <source>导入BMS初始参数</source>
        <translation>Import Initial BMS Parameters</translation>
    </message>
    <message>
        <source>清除所有BMS参数</source>
        <translation>Clear All BMS Parameters</translation>
    </message>
    <message>
        <source>保存并清空</source>
        <translation>Save and Clear</translation>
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
        <translation>All history data in the module's memory will be erased. Please check that the data you need has been saved!</translation>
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
        <source>中文</source>
        <translation>Chinese</translation>
    </message>
</context>
</TS>
