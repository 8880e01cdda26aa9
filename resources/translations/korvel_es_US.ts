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
        <source>全选</source>
        <translation>Seleccionar todo</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>菜谱</source>
        <translation>Recetas</translation>
    </message>
    <message>
        <source>搜一搜你想吃的</source>
        <translation>Busca lo que quieres comer</translation>
    </message>
    <message>
        <source>点击或上拉加载更多</source>
        <translation>Toca o desliza hacia arriba para cargar más</translation>
    </message>
    <message>
        <source>正在加载更多的数据...</source>
        <translation>Cargando más...</translation>
    </message>
    <message>
        <source>已经全部加载完毕</source>
        <translation>No hay más</translation>
    </message>
        <source>删除</source>
        <translation>Eliminar</translation>
    </message>
</context>
</TS>
