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
        <source>查看详情</source>
        <translation>Ver detalles</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Entendido</translation>
    </message>
    <message>
        <source>不再提醒</source>
        <translation>No volver a recordar</translation>
    </message>
    <message>
        <source>烤箱故障</source>
        <translation>Falla del horno</translation>
    </message>
    <message>
        <source>开启预热功能后请不要插入探针，
否则会直接跳过预热</source>
        <translation>Con el precalentamiento activado, no inserte la sonda,
o se omitirá el precalentamiento</translation>
        <source>删除</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>下拉刷新</source>
        <translation>Desliza hacia abajo para actualizar</translation>
    </message>
    <message>
        <source>松开刷新</source>
        <translation>Suelta para actualizar</translation>
    </message>
    <message>
        <source>正在刷新...</source>
        <translation>Actualizando...</translation>
    </message>
    <message>
        <source>上次更新：</source>
        <translation>Última actualización: </translation>
    </message>
    <message>
        <source>今天</source>
        <translation>Hoy</translation>
    </message>
    <message>
        <source>暂无记录</source>
        <translation>Nunca</translation>
    </message>
</context>
</TS>
