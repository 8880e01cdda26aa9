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
    <message>
        <source>预计时间</source>
        <translation>Tiempo estimado</translation>
    </message>
    <message>
        <source>烹饪完成_浮窗</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>食物当前%@%@</source>
        <translation>Alimento ahora %@%@</translation>
    </message>
    <message>
        <source>食物目标温度</source>
        <translation>Objetivo del alimento</translation>
    </message>
    <message>
        <source>正在计算
烹饪时间</source>
        <translation>Calculando
tiempo de cocción</translation>
    </message>
    <message>
        <source>重新计算
烹饪时间</source>
        <translation>Recalculando
tiempo de cocción</translation>
    </message>
    <message>
        <source>计算时间中</source>
        <translation>Calculando</translation>
    </message>
    <message>
        <source>重新计算时间</source>
        <translation>Recalculando</translation>
    </message>
    <message>
        <source>请插入探针</source>
        <translation>Inserte la sonda</translation>
    </message>
    <message>
        <source>请插入探针_浮窗</source>
        <translation>Inserte sonda</translation>
    </message>
    <message>
        <source>%d分钟%d秒</source>
        <translation>%d min %d s</translation>
    </message>
    <message>
        <source>预热至</source>
        <translation>Precalentar a</translation>
    </message>
    <message>
        <source>降温至</source>
        <translation>Enfriar a</translation>
    </message>
    <message>
        <source>预热后将烹饪</source>
        <translation>Tras precalentar, cocinar</translation>
    </message>
    <message>
        <source>预热已完成</source>
        <translation>Precalentado</translation>
    </message>
    <message>
        <source>烤箱已就绪</source>
        <translation>El horno está listo</translation>
    </message>
    <message>
        <source>保温</source>
        <translation>Mantener caliente</translation>
    </message>
    <message>
        <source>热风·</source>
        <translation>Convección · </translation>
    </message>
    <message>
        <source>%ld档</source>
        <translation>Nivel %ld</translation>
    </message>
    <message>
        <source>烹饪已完成%d分钟</source>
        <translation>Cocinado %d min</translation>
    </message>
    <message>
        <source>请享用！</source>
        <translation>¡Buen provecho!</translation>
    </message>
    <message>
        <source>烹饪倒计时已完成</source>
        <translation>Cuenta atrás terminada</translation>
    </message>
    <message>
        <source>烹饪已停止，&#xd;请检查食物探针是否正确插入</source>
        <translation>Cocción detenida.&#xd;Compruebe que la sonda esté bien insertada</translation>
    </message>
    <message>
        <source>烹饪已因时间过长而停止</source>
        <translation>Cocción detenida por exceso de tiempo</translation>
    </message>
    <message>
        <source>烹饪设置</source>
        <translation>Ajustes de cocción</translation>
    </message>
    <message>
        <source>继续烹饪</source>
        <translation>Seguir cocinando</translation>
    </message>
    <message>
        <source>再加</source>
        <translation>Añadir </translation>
    </message>
    <message>
        <source>低</source>
        <translation>Bajo</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medio</translation>
    </message>
    <message>
        <source>高</source>
        <translation>Alto</translation>
    </message>
    <message>
        <source>空气炸</source>
        <translation>Freír con aire</translation>
    </message>
    <message>
        <source>空气炸已完成</source>
        <translation>Freír con aire: terminado</translation>
    </message>
    <message>
        <source>继续空气炸</source>
        <translation>Seguir: freír con aire</translation>
    </message>
    <message>
        <source>慢炖</source>
        <translation>Cocción lenta</translation>
    </message>
    <message>
        <source>慢炖已完成</source>
        <translation>Cocción lenta: terminado</translation>
    </message>
    <message>
        <source>继续慢炖</source>
        <translation>Seguir: cocción lenta</translation>
    </message>
    <message>
        <source>翻热</source>
        <translation>Recalentar</translation>
    </message>
    <message>
        <source>翻热已完成</source>
        <translation>Recalentar: terminado</translation>
    </message>
    <message>
        <source>继续翻热</source>
        <translation>Seguir: recalentar</translation>
    </message>
    <message>
        <source>保温已完成</source>
        <translation>Mantener caliente: terminado</translation>
    </message>
    <message>
        <source>继续保温</source>
        <translation>Seguir: mantener caliente</translation>
    </message>
    <message>
        <source>烘干</source>
        <translation>Deshidratar</translation>
    </message>
    <message>
        <source>烘干已完成</source>
        <translation>Deshidratar: terminado</translation>
    </message>
    <message>
        <source>继续烘干</source>
        <translation>Seguir: deshidratar</translation>
    </message>
    <message>
        <source>发酵</source>
        <translation>Fermentar</translation>
    </message>
    <message>
        <source>发酵已完成</source>
        <translation>Fermentar: terminado</translation>
    </message>
    <message>
        <source>继续发酵</source>
        <translation>Seguir: fermentar</translation>
    </message>
    <message>
        <source>炙烤</source>
        <translation>Gratinar</translation>
    </message>
    <message>
        <source>炙烤已完成</source>
        <translation>Gratinar: terminado</translation>
    </message>
    <message>
        <source>继续炙烤</source>
        <translation>Seguir: gratinar</translation>
    </message>
    <message>
        <source>烘焙</source>
        <translation>Hornear</translation>
    </message>
    <message>
        <source>烘焙已完成</source>
        <translation>Hornear: terminado</translation>
    </message>
    <message>
        <source>继续烘焙</source>
        <translation>Seguir: hornear</translation>
    </message>
    <message>
        <source>烘烤</source>
        <translation>Asar</translation>
    </message>
    <message>
        <source>烘烤已完成</source>
        <translation>Asar: terminado</translation>
    </message>
    <message>
        <source>继续烘烤</source>
        <translation>Seguir: asar</translation>
    </message>
    <message>
        <source>菜谱已完成</source>
        <translation>Receta: terminado</translation>
    </message>
    <message>
        <source>继续菜谱</source>
        <translation>Seguir: receta</translation>
    </message>
    <message>
        <source>烤吐司</source>
        <translation>Tostar</translation>
    </message>
    <message>
        <source>烤吐司已完成</source>
        <translation>Tostar: terminado</translation>
    </message>
    <message>
        <source>继续烤吐司</source>
        <translation>Seguir: tostar</translation>
    </message>
    <message>
        <source>清洁</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>清洁已完成</source>
        <translation>Limpiar: terminado</translation>
    </message>
    <message>
        <source>继续清洁</source>
        <translation>Seguir: limpiar</translation>
    </message>
</context>
</TS>
