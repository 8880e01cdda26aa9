<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_US" sourcelanguage="zh_CN">
<context>
    <name>Korvel</name>
    <message>
        <source>烤箱</source>
        <translation>Horno</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>网络连接失败</source>
        <translation>Error de conexión de red</translation>
    </message>
    <message>
        <source>服务器返回数据格式错误</source>
        <translation>Respuesta del servidor no válida</translation>
        <source>烤箱温度曲线</source>
        <translation>Temperatura del horno</translation>
    </message>
    <message>
        <source>探针温度曲线</source>
        <translation>Temperatura de la sonda</translation>
    </message>
</context>
</TS>
