<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Korvel</name>
    <message>
        <source>烤箱</source>
        <translation>Oven</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>查看详情</source>
        <translation>View details</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>不再提醒</source>
        <translation>Don't remind me again</translation>
    </message>
    <message>
        <source>烤箱故障</source>
        <translation>Oven fault</translation>
    </message>
    <message>
        <source>开启预热功能后请不要插入探针，
否则会直接跳过预热</source>
        <translation>With preheat on, do not insert the probe,
or preheating will be skipped</translation>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>下拉刷新</source>
        <translation>Pull down to refresh</translation>
    </message>
    <message>
        <source>松开刷新</source>
        <translation>Release to refresh</translation>
    </message>
    <message>
        <source>正在刷新...</source>
        <translation>Refreshing...</translation>
    </message>
    <message>
        <source>上次更新：</source>
        <translation>Last updated: </translation>
    </message>
    <message>
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>暂无记录</source>
        <translation>Never</translation>
    </message>
</context>
</TS>
