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
        <source>%@   |   %@</source>
        <translation>%@   |   %@</translation>
    </message>
    <message>
        <source>1、请检查设备和路由器是否正常接入网络。</source>
        <translation>1. Compruebe que el horno y el router estén conectados a la red.</translation>
    </message>
    <message>
        <source>2、可能是路由器允许接入的设备数量已经超过最大限制。</source>
        <translation>2. Puede que el router ya tenga el número máximo de dispositivos permitidos.</translation>
    </message>
    <message>
        <source>3、可能是路由器的WiFi为5G频段，请切换到2.4G频段。</source>
        <translation>3. Puede que el Wi-Fi del router esté en 5 GHz; cámbielo a 2,4 GHz.</translation>
    </message>
    <message>
        <source>Y-flow OS</source>
        <translation>Y-flow OS</translation>
    </message>
    <message>
        <source>下载“科维尔”App扫描该二维码，分享使用吧！</source>
        <translation>¡Escanee este código con la app Korvel para compartir el horno!</translation>
    </message>
    <message>
        <source>二维码信息有误</source>
        <translation>Este código QR no es válido</translation>
    </message>
    <message>
        <source>二维码加载失败</source>
        <translation>No se pudo cargar el código QR</translation>
    </message>
    <message>
        <source>产品型号</source>
        <translation>Modelo</translation>
    </message>
    <message>
        <source>倒计时一分钟</source>
        <translation>Queda un minuto</translation>
    </message>
    <message>
        <source>共享设备</source>
        <translation>Compartir horno</translation>
    </message>
    <message>
        <source>去开启</source>
        <translation>Activar</translation>
    </message>
    <message>
        <source>开启系统通知以接收消息提醒</source>
        <translation>Active las notificaciones para recibir avisos</translation>
    </message>
    <message>
        <source>您现在可以远程控制烤箱</source>
        <translation>Ya puede controlar el horno a distancia</translation>
    </message>
    <message>
        <source>意见反馈</source>
        <translation>Comentarios</translation>
    </message>
    <message>
        <source>扫描设备二维码</source>
        <translation>Escanear código QR del horno</translation>
    </message>
    <message>
        <source>扫码绑定</source>
        <translation>Escanear para vincular</translation>
    </message>
    <message>
        <source>接受设备提醒</source>
        <translation>Avisos del horno</translation>
    </message>
    <message>
        <source>接收系统提醒</source>
        <translation>Avisos del sistema</translation>
    </message>
    <message>
        <source>提交</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>文字描述200字以内</source>
        <translation>Hasta 200 caracteres</translation>
    </message>
    <message>
        <source>新设备绑定</source>
        <translation>Nuevo horno vinculado</translation>
    </message>
    <message>
        <source>是否确定退出登录？</source>
        <translation>¿Cerrar sesión?</translation>
    </message>
    <message>
        <source>最多16个字符</source>
        <translation>Hasta 16 caracteres</translation>
    </message>
    <message>
        <source>正在绑定</source>
        <translation>Vinculando</translation>
    </message>
    <message>
        <source>没有摄像头或摄像头不可用</source>
        <translation>No hay cámara o no está disponible</translation>
    </message>
    <message>
        <source>消息设置</source>
        <translation>Ajustes de avisos</translation>
    </message>
    <message>
        <source>点击二维码手动刷新</source>
        <translation>Toque el código para actualizarlo</translation>
    </message>
    <message>
        <source>烤箱修改名称成功</source>
        <translation>Horno renombrado</translation>
    </message>
    <message>
        <source>烹饪完成</source>
        <translation>Cocción terminada</translation>
    </message>
    <message>
        <source>用户协议</source>
        <translation>Acuerdo de usuario</translation>
    </message>
    <message>
        <source>相册</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>相机权限未开启，请进入“设置-隐私-相机”中开启相机权限</source>
        <translation>El acceso a la cámara está desactivado. Actívelo en Ajustes &gt; Privacidad &gt; Cámara.</translation>
    </message>
    <message>
        <source>绑定失败</source>
        <translation>Error al vincular</translation>
    </message>
    <message>
        <source>绑定失败？</source>
        <translation>¿Error al vincular?</translation>
    </message>
    <message>
        <source>绑定成功</source>
        <translation>Vinculado</translation>
    </message>
    <message>
        <source>编辑名称</source>
        <translation>Cambiar nombre</translation>
    </message>
    <message>
        <source>解绑后，该用户将不能再使用手机端控制设备</source>
        <translation>Tras desvincular, esta cuenta ya no podrá controlar el horno desde el teléfono.</translation>
    </message>
    <message>
        <source>解绑后，该账号将不能再使用移动端控制设备</source>
        <translation>Tras desvincular, esta cuenta ya no podrá controlar el horno desde un móvil.</translation>
    </message>
    <message>
        <source>解绑成功</source>
        <translation>Desvinculado</translation>
    </message>
    <message>
        <source>设备信息</source>
        <translation>Información del horno</translation>
    </message>
    <message>
        <source>设备新版本更新</source>
        <translation>Nueva versión del horno</translation>
    </message>
    <message>
        <source>设备菜单</source>
        <translation>Menú del horno</translation>
    </message>
    <message>
        <source>设备解绑</source>
        <translation>Desvincular horno</translation>
    </message>
    <message>
        <source>请对准设备二维码扫描</source>
        <translation>Apunte al código QR del horno</translation>
    </message>
    <message>
        <source>请将设备尽量靠近路由器</source>
        <translation>Mantenga el horno cerca del router</translation>
    </message>
    <message>
        <source>请检查网络后重试</source>
        <translation>Compruebe la red e inténtelo de nuevo</translation>
    </message>
    <message>
        <source>请检查网络连接</source>
        <translation>Compruebe la conexión de red</translation>
    </message>
    <message>
        <source>请输入设备名称</source>
        <translation>Introduzca el nombre del horno</translation>
    </message>
    <message>
        <source>轻触照亮</source>
        <translation>Toque para iluminar</translation>
    </message>
    <message>
        <source>进度提醒</source>
        <translation>Avisos de progreso</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>遇到的问题或好的改进建议</source>
        <translation>Problemas encontrados o ideas de mejora</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>限制16个字符</source>
        <translation>16 caracteres como máximo</translation>
    </message>
    <message>
        <source>隐私政策</source>
        <translation>Política de privacidad</translation>
    </message>
    <message>
        <source>预热完成</source>
        <translation>Precalentamiento terminado</translation>
    </message>
    <message>
        <source>多功能智能烤箱</source>
        <translation>Horno inteligente multifunción</translation>
    </message>
    <message>
        <source>手机APP联动操控</source>
        <translation>Contrólelo desde la app</translation>
    </message>
    <message>
        <source>请点击烤箱屏幕上的“远程连接”按钮，并点击下方的“扫码绑定”扫描屏幕上的二维码进行添加</source>
        <translation>Toque "Conexión remota" en la pantalla del horno y luego "Escanear para vincular" abajo para escanear el código.</translation>
    </message>
    <message>
        <source>烤箱，吐司机，脱水机，空气炸锅，炖锅，烤炉和保温抽屉为一体的多功能智能烤箱</source>
        <translation>Horno, tostadora, deshidratador, freidora de aire, olla lenta, gratinador y cajón calientaplatos en uno.</translation>
    </message>
    <message>
        <source>一键APP开启智能烘焙，通过手机查看摄像头画面，实时掌握烤箱内食物状态，智能提醒烹饪进度</source>
        <translation>Empiece a hornear desde la app, vea la cámara del horno en su teléfono y reciba avisos del progreso.</translation>
    </message>
</context>
</TS>
