<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_CN">
<context>
    <name>Korvel</name>
    <message>
        <source>烤箱</source>
        <translation>烤箱</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>网络连接失败</source>
        <translation>網路連線失敗</translation>
    </message>
    <message>
        <source>服务器返回数据格式错误</source>
        <translation>伺服器傳回資料格式錯誤</translation>
        <source>烤箱温度曲线</source>
        <translation>烤箱溫度曲線</translation>
    </message>
    <message>
        <source>探针温度曲线</source>
        <translation>探針溫度曲線</translation>
    </message>
</context>
</TS>
