<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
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
    </message>
    <message>
        <source>烤箱温度曲线</source>
        <translation>Temperatura del horno</translation>
    </message>
    <message>
        <source>探针温度曲线</source>
        <translation>Temperatura de la sonda</translation>
    </message>
    <message>
        <source>查看详情</source>
        <translation>Ver detalles</translation>
    </message>
    <message>
        <source>您的账号已在其它设备登录</source>
        <translation>Su cuenta ha iniciado sesión en otro dispositivo</translation>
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
    </message>
    <message>
        <source>用户登录超时</source>
        <translation>Su sesión ha caducado</translation>
    </message>
    <message>
        <source>检测到当前网络未打开</source>
        <translation>La red parece estar desactivada</translation>
    </message>
    <message>
        <source>是否打开网络进行刷新</source>
        <translation>¿Activar la red para actualizar?</translation>
    </message>
    <message>
        <source>App当前版本过低</source>
        <translation>Esta versión de la app es demasiado antigua</translation>
    </message>
    <message>
        <source>为体验完整的App功能，请先进行版本更新</source>
        <translation>Actualice la app para usar todas sus funciones</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>Nueva versión disponible</translation>
    </message>
    <message>
        <source>App当前版本较低，可能会影响某些功能使用，是否立即更新</source>
        <translation>Esta versión de la app está desactualizada y algunas funciones podrían no funcionar. ¿Actualizar ahora?</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Actualizar ahora</translation>
    </message>
    <message>
        <source>%d小时%d分钟</source>
        <translation>%d h %d min</translation>
    </message>
    <message>
        <source>%d小时</source>
        <translation>%d h</translation>
    </message>
    <message>
        <source>%d分钟</source>
        <translation>%d min</translation>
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
    <message>
        <source>模式</source>
        <translation>Modos</translation>
    </message>
    <message>
        <source>我的</source>
        <translation>Yo</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>获取设备信息失败</source>
        <translation>No se pudieron cargar tus hornos</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>调试工具</source>
        <translation>Herramientas de depuración</translation>
    </message>
    <message>
        <source>%@ 授权登录</source>
        <translation>Iniciar sesión con %@</translation>
    </message>
    <message>
        <source>开发环境：是否同意授权？</source>
        <translation>Versión de desarrollo: ¿autorizar el inicio de sesión?</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>Rechazar</translation>
    </message>
    <message>
        <source>同意</source>
        <translation>Permitir</translation>
    </message>
</context>
</TS>
