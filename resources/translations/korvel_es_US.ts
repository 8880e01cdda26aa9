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
        <translation>Temp. horno</translation>
    </message>
    <message>
        <source>探针温度曲线</source>
        <translation>Temp. sonda</translation>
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
        <translation>Con el precalentamiento activado, no inserte la sonda, o se omitirá el precalentamiento</translation>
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
        <translation>Todo</translation>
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
        <translation>Buscar recetas</translation>
    </message>
    <message>
        <source>点击或上拉加载更多</source>
        <translation>Toque o deslice hacia arriba para cargar más</translation>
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
        <translation>Deslice hacia abajo para actualizar</translation>
    </message>
    <message>
        <source>松开刷新</source>
        <translation>Suelte para actualizar</translation>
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
        <translation>Perfil</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>获取设备信息失败</source>
        <translation>No se pudieron cargar sus hornos</translation>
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
        <source>不可低于当前设置的探针温度</source>
        <translation>No puede ser inferior a la temperatura de sonda fijada: </translation>
    </message>
    <message>
        <source>中修改。</source>
        <translation> para cambiarlo.</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
    <message>
        <source>时</source>
        <translation>h</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Iniciar: </translation>
    </message>
    <message>
        <source>开始发酵</source>
        <translation>Iniciar: fermentar</translation>
    </message>
    <message>
        <source>烹饪时长：</source>
        <translation>Tiempo de cocción: </translation>
    </message>
    <message>
        <source>没有更多了</source>
        <translation>No hay más</translation>
    </message>
    <message>
        <source>没有找到相关菜谱~</source>
        <translation>No se encontraron recetas~</translation>
    </message>
    <message>
        <source>开始烹饪</source>
        <translation>Iniciar cocción</translation>
    </message>
    <message>
        <source>您可以查看并改变烹饪设置，但无法远程启动预热。您可在烤箱的</source>
        <translation>Puede ver y cambiar los ajustes, pero no iniciar el precalentamiento a distancia. Use </translation>
    </message>
    <message>
        <source>您无法对烤箱进行任何远程操作。可在烤箱的</source>
        <translation>El horno no se puede manejar a distancia. Use </translation>
    </message>
    <message>
        <source>设置-远程控制</source>
        <translation>Ajustes - Control remoto</translation>
    </message>
    <message>
        <source>关于应用</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>智能烤箱</source>
        <translation>Horno inteligente</translation>
    </message>
    <message>
        <source>智能烤箱_默认名称</source>
        <translation>Mi horno</translation>
    </message>
    <message>
        <source>烤箱工作中</source>
        <translation>El horno está funcionando</translation>
    </message>
    <message>
        <source>烤箱已禁止远程控制</source>
        <translation>Control remoto desactivado</translation>
    </message>
    <message>
        <source>烤箱已禁止远程预热</source>
        <translation>El precalentamiento remoto está desactivado</translation>
    </message>
    <message>
        <source>烤箱已配置好所有参数，
点击按钮开始保温吧</source>
        <translation>Todo está preparado,
toque el botón para mantener caliente</translation>
    </message>
    <message>
        <source>烤箱温度过高</source>
        <translation>El horno está demasiado caliente</translation>
    </message>
    <message>
        <source>烤箱过热</source>
        <translation>El horno se ha sobrecalentado</translation>
    </message>
    <message>
        <source>开始预热</source>
        <translation>Iniciar precalentamiento</translation>
    </message>
    <message>
        <source>烹饪时长</source>
        <translation>Tiempo de cocción</translation>
    </message>
    <message>
        <source>烘烤等级</source>
        <translation>Punto de cocción</translation>
    </message>
    <message>
        <source>暂无数据</source>
        <translation>Sin datos</translation>
    </message>
    <message>
        <source>食材清单</source>
        <translation>Ingredientes</translation>
    </message>
    <message>
        <source>烹饪工具</source>
        <translation>Utensilios</translation>
    </message>
    <message>
        <source>烹饪步骤</source>
        <translation>Pasos</translation>
    </message>
    <message>
        <source>烹饪步骤%ld/%ld</source>
        <translation>Paso %ld/%ld</translation>
    </message>
    <message>
        <source>预热中</source>
        <translation>Precalentando</translation>
    </message>
    <message>
        <source>请放入食物</source>
        <translation>Coloque la comida</translation>
    </message>
    <message>
        <source>烹饪中</source>
        <translation>Cocinando</translation>
    </message>
    <message>
        <source>烹饪完成</source>
        <translation>Cocción terminada</translation>
    </message>
    <message>
        <source>烹饪模式</source>
        <translation>Modos de cocción</translation>
    </message>
    <message>
        <source>箱门未关闭，请先关闭箱门</source>
        <translation>La puerta está abierta, ciérrela primero</translation>
    </message>
    <message>
        <source>设置探针</source>
        <translation>Ajustar sonda</translation>
    </message>
    <message>
        <source>请勿遮挡烤箱四周通风孔，在烤箱冷却的过程中请不要拔掉插头。</source>
        <translation>Mantenga libres las rejillas del horno y no lo desenchufe mientras se enfría.</translation>
    </message>
    <message>
        <source>请将食物探针插入烤箱内左侧接口</source>
        <translation>Conecte la sonda a la toma izquierda dentro del horno</translation>
    </message>
    <message>
        <source>食物探针过热</source>
        <translation>La sonda está sobrecalentada</translation>
    </message>
    <message>
        <source>为避免探针损坏，烹饪已停止。请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。</source>
        <translation>La cocción se detuvo para proteger la sonda. Retírela con guantes y deje que se enfríe antes de volver a cocinar.</translation>
    </message>
    <message>
        <source>为避免探针损坏，请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。</source>
        <translation>Para proteger la sonda, retírela con guantes y deje que se enfríe antes de cocinar.</translation>
    </message>
    <message>
        <source>烤箱当前温度%@%@，高于您设置的发酵温度。建议打开箱门静置几分钟后再点击“开始发酵”</source>
        <translation>El horno está a %@%@, por encima de la temperatura de fermentación. Abra la puerta unos minutos y luego toque &quot;Iniciar: fermentar&quot;</translation>
    </message>
    <message>
        <source>空气炸</source>
        <translation>Freír con aire</translation>
    </message>
    <message>
        <source>烘焙</source>
        <translation>Hornear</translation>
    </message>
    <message>
        <source>烘烤</source>
        <translation>Asar</translation>
    </message>
    <message>
        <source>炙烤</source>
        <translation>Gratinar</translation>
    </message>
    <message>
        <source>烤吐司</source>
        <translation>Tostar</translation>
    </message>
    <message>
        <source>翻热</source>
        <translation>Recalentar</translation>
    </message>
    <message>
        <source>慢炖</source>
        <translation>Cocción lenta</translation>
    </message>
    <message>
        <source>烘干</source>
        <translation>Deshidratar</translation>
    </message>
    <message>
        <source>发酵</source>
        <translation>Fermentar</translation>
    </message>
    <message>
        <source>科维尔公司 版权所有
Copyright © Korvel. All Rights Reserved.</source>
        <translation>Copyright © Korvel. Todos los derechos reservados.</translation>
    </message>
    <message>
        <source>科维尔App《用户协议》</source>
        <translation>Acuerdo de usuario de Korvel App</translation>
    </message>
    <message>
        <source>科维尔App《隐私政策》</source>
        <translation>Política de privacidad de Korvel App</translation>
    </message>
    <message>
        <source>%@   |   %@</source>
        <translation>%@   |   %@</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>昵称保存</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>清除缓存</source>
        <translation>Borrar caché</translation>
    </message>
    <message>
        <source>是否清除应用缓存？</source>
        <translation>¿Borrar la caché de la app?</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>清除成功</source>
        <translation>Borrado</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>帮助与反馈</source>
        <translation>Ayuda y comentarios</translation>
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
        <source>本机没有系统通知服务，提醒不会在此弹出</source>
        <translation>Este equipo no tiene servicio de notificaciones: los avisos no aparecerán aquí</translation>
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
        <source>智能烤箱_说明书</source>
        <translation>Manual del horno</translation>
    </message>
    <message>
        <source>加载失败</source>
        <translation>Error al cargar</translation>
    </message>
    <message>
        <source>说明书加载失败</source>
        <translation>No se pudo cargar el manual.</translation>
    </message>
    <message>
        <source>手机号登录/注册</source>
        <translation>Iniciar sesión con su teléfono</translation>
    </message>
    <message>
        <source>未注册的手机号验证通过后将自动注册</source>
        <translation>Un número nuevo se registra al verificarlo</translation>
    </message>
    <message>
        <source>请输入手机号码</source>
        <translation>Introduzca su número de teléfono</translation>
    </message>
    <message>
        <source>获取验证码</source>
        <translation>Obtener código</translation>
    </message>
    <message>
        <source>账号密码登录</source>
        <translation>Iniciar sesión con contraseña</translation>
    </message>
    <message>
        <source>请输入正确的手机号</source>
        <translation>Introduzca un número de teléfono válido</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Introduzca su contraseña</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>短信验证码登录</source>
        <translation>Iniciar sesión con código SMS</translation>
    </message>
    <message>
        <source>忘记密码</source>
        <translation>¿Olvidó su contraseña?</translation>
    </message>
    <message>
        <source>您的账号已在其他设备登录，是否切换至本设备登录？</source>
        <translation>Su cuenta tiene la sesión iniciada en otro dispositivo. ¿Iniciar sesión en este?</translation>
    </message>
    <message>
        <source>其他登录方式</source>
        <translation>Otras formas de iniciar sesión</translation>
    </message>
    <message>
        <source>注册即代表您同意“科维尔”App的用户协议及隐私政策</source>
        <translation>Al registrarse acepta el %@ y la %@ de la app Korvel</translation>
    </message>
    <message>
        <source>用户协议</source>
        <translation>Acuerdo de usuario</translation>
    </message>
    <message>
        <source>隐私政策</source>
        <translation>Política de privacidad</translation>
    </message>
    <message>
        <source>第三方账号绑定</source>
        <translation>Cuentas vinculadas</translation>
    </message>
    <message>
        <source>未安装"%@"，请用其他方式重试</source>
        <translation>"%@" no está instalado. Pruebe de otra forma</translation>
    </message>
    <message>
        <source>微信</source>
        <translation>WeChat</translation>
    </message>
    <message>
        <source>解绑成功</source>
        <translation>Horno desvinculado</translation>
    </message>
    <message>
        <source>确定要解绑第三方账号吗？</source>
        <translation>¿Desvincular esta cuenta?</translation>
    </message>
    <message>
        <source>QQ</source>
        <translation>QQ</translation>
    </message>
    <message>
        <source>未安装&quot;%@&quot;，请安装后重试</source>
        <translation>&quot;%@&quot; no está instalado. Instálelo e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>用户授权失败</source>
        <translation>La autorización falló</translation>
    </message>
    <message>
        <source>绑定成功_三方账号</source>
        <translation>Cuenta vinculada</translation>
    </message>
    <message>
        <source>苹果账号</source>
        <translation>ID de Apple</translation>
    </message>
    <message>
        <source>%@已绑定其他账号,登录该账号解绑后重试</source>
        <translation>Esta cuenta de %@ está vinculada a otro usuario. Desvincúlela allí e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>相册</source>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>Elija una imagen</translation>
    </message>
    <message>
        <source>我的账号</source>
        <translation>Mi cuenta</translation>
    </message>
    <message>
        <source>头像</source>
        <translation>Foto de perfil</translation>
    </message>
    <message>
        <source>昵称</source>
        <translation>Apodo</translation>
    </message>
    <message>
        <source>手机号</source>
        <translation>Teléfono</translation>
    </message>
    <message>
        <source>输入验证码</source>
        <translation>Introduzca el código</translation>
    </message>
    <message>
        <source>已发送6位验证码至</source>
        <translation>Se envió un código de 6 dígitos a</translation>
    </message>
    <message>
        <source>重新发送(%ds)</source>
        <translation>Reenviar (%ds)</translation>
    </message>
    <message>
        <source>重新发送</source>
        <translation>Reenviar</translation>
    </message>
    <message>
        <source>绑定手机号</source>
        <translation>Vincular número de teléfono</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>重置密码</source>
        <translation>Restablecer contraseña</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>6-16位大小写字母/数字/符号</source>
        <translation>6-16 letras, dígitos o símbolos</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>Cambiar contraseña</translation>
    </message>
    <message>
        <source>拍照</source>
        <translation>Tomar foto</translation>
    </message>
    <message>
        <source>更改头像</source>
        <translation>Cambiar foto de perfil</translation>
    </message>
    <message>
        <source>上传头像</source>
        <translation>Subiendo foto</translation>
    </message>
    <message>
        <source>是否确定退出登录？</source>
        <translation>¿Cerrar sesión ahora?</translation>
    </message>
    <message>
        <source>修改昵称</source>
        <translation>Apodo</translation>
    </message>
    <message>
        <source>请输入昵称</source>
        <translation>Escriba un apodo</translation>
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
        <source>设备信息</source>
        <translation>Datos del horno</translation>
    </message>
    <message>
        <source>设备新版本更新</source>
        <translation>Nueva versión del horno</translation>
    </message>
    <message>
        <source>设备菜单</source>
        <translation>Menú</translation>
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
        <source>消息中心</source>
        <translation>Mensajes</translation>
    </message>
    <message>
        <source>未设置昵称</source>
        <translation>Sin apodo</translation>
    </message>
    <message>
        <source>未登录</source>
        <translation>Sin sesión</translation>
    </message>
    <message>
        <source>设备提醒</source>
        <translation>Avisos del horno</translation>
    </message>
    <message>
        <source>系统提醒</source>
        <translation>Avisos del sistema</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>消息列表为空～</source>
        <translation>Aún no hay mensajes</translation>
    </message>
    <message>
        <source>确认清空全部记录？</source>
        <translation>¿Borrar todos los mensajes?</translation>
    </message>
    <message>
        <source>确认删除当前记录？</source>
        <translation>¿Borrar los mensajes seleccionados?</translation>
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
    <message>
        <source>修改绑定手机号</source>
        <translation>Cambiar número de teléfono</translation>
    </message>
    <message>
        <source>输入新手机号码</source>
        <translation>Introduzca el nuevo número</translation>
    </message>
    <message>
        <source>手机号已绑定其他账号，请登录该账号解绑后重试</source>
        <translation>Este número pertenece a otra cuenta. Inicie sesión en ella, desvincúlelo e inténtelo de nuevo</translation>
    </message>
    <message>
        <source>为了保证您的账号安全，请验证身份</source>
        <translation>Para proteger su cuenta, verifique su identidad</translation>
    </message>
    <message>
        <source>手机号码为空</source>
        <translation>No hay número de teléfono</translation>
    </message>
    <message>
        <source>密码修改设置成功</source>
        <translation>Contraseña cambiada</translation>
    </message>
    <message>
        <source>密码重置设置成功</source>
        <translation>Contraseña restablecida</translation>
    </message>
    <message>
        <source>请使用新密码登录</source>
        <translation>Inicie sesión con su nueva contraseña</translation>
    </message>
    <message>
        <source>您无法对烤箱进行任何远程操作。可在烤箱的"设置-远程控制"中修改。</source>
        <translation>No puede controlar el horno a distancia. Cámbielo en el horno en "Ajustes - Control remoto".</translation>
    </message>
    <message>
        <source>预计时间</source>
        <translation>Tiempo estimado</translation>
    </message>
    <message>
        <source>烹饪完成_浮窗</source>
        <translation>Cocción terminada</translation>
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
el tiempo</translation>
    </message>
    <message>
        <source>重新计算
烹饪时间</source>
        <translation>Recalculando
el tiempo</translation>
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
        <translation>Inserte la sonda</translation>
    </message>
    <message>
        <source>%d分钟%d秒</source>
        <translation>%d min %d s</translation>
    </message>
    <message>
        <source>预热至</source>
        <translation>Precalentando a</translation>
    </message>
    <message>
        <source>降温至</source>
        <translation>Enfriando a</translation>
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
        <translation>El horno está preparado</translation>
    </message>
    <message>
        <source>放入食物以开始烹饪</source>
        <translation>Coloque la comida para empezar a cocinar</translation>
    </message>
    <message>
        <source>操作失败，请重试!</source>
        <translation>Error, inténtelo de nuevo</translation>
    </message>
    <message>
        <source>已取消收藏</source>
        <translation>Eliminado de favoritos</translation>
    </message>
    <message>
        <source>收藏成功</source>
        <translation>Añadido a favoritos</translation>
    </message>
    <message>
        <source>准备时间</source>
        <translation>Preparación</translation>
    </message>
    <message>
        <source>烹饪时间</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>%@人份</source>
        <translation>Para %@</translation>
    </message>
    <message>
        <source>准备</source>
        <translation>Preparación</translation>
    </message>
    <message>
        <source>烹饪</source>
        <translation>Cocción</translation>
    </message>
    <message>
        <source>份量</source>
        <translation>Porciones</translation>
    </message>
    <message>
        <source>历史搜索</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>确定删除全部历史搜索？</source>
        <translation>¿Borrar todas las búsquedas recientes?</translation>
    </message>
    <message>
        <source>网络错误</source>
        <translation>Error de red</translation>
    </message>
    <message>
        <source>菜谱不存在</source>
        <translation>Receta no encontrada</translation>
    </message>
    <message>
        <source>我的收藏</source>
        <translation>Mis favoritos</translation>
    </message>
    <message>
        <source>确认删除当前收藏？</source>
        <translation>¿Eliminar los favoritos seleccionados?</translation>
    </message>
    <message>
        <source>确认清空全部收藏？</source>
        <translation>¿Eliminar todos los favoritos?</translation>
    </message>
    <message>
        <source>没有收藏记录，快去收藏吧~</source>
        <translation>Aún no hay favoritos~</translation>
    </message>
    <message>
        <source>保温</source>
        <translation>Mantener caliente</translation>
    </message>
    <message>
        <source>清洁</source>
        <translation>Limpiar</translation>
    </message>
    <message>
        <source>开始空气炸</source>
        <translation>Iniciar: freír con aire</translation>
    </message>
    <message>
        <source>开始烘焙</source>
        <translation>Iniciar: hornear</translation>
    </message>
    <message>
        <source>开始烘烤</source>
        <translation>Iniciar: asar</translation>
    </message>
    <message>
        <source>开始炙烤</source>
        <translation>Iniciar: gratinar</translation>
    </message>
    <message>
        <source>开始烤吐司</source>
        <translation>Iniciar: tostar</translation>
    </message>
    <message>
        <source>开始翻热</source>
        <translation>Iniciar: recalentar</translation>
    </message>
    <message>
        <source>开始慢炖</source>
        <translation>Iniciar: cocción lenta</translation>
    </message>
    <message>
        <source>开始烘干</source>
        <translation>Iniciar: deshidratar</translation>
    </message>
    <message>
        <source>开始保温</source>
        <translation>Iniciar: mantener caliente</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperatura</translation>
    </message>
    <message>
        <source>火力</source>
        <translation>Potencia</translation>
    </message>
    <message>
        <source>烤色</source>
        <translation>Tostado</translation>
    </message>
    <message>
        <source>档位</source>
        <translation>Nivel</translation>
    </message>
    <message>
        <source>食物探针</source>
        <translation>Sonda</translation>
    </message>
    <message>
        <source>热风</source>
        <translation>Convección</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotación</translation>
    </message>
    <message>
        <source>预热</source>
        <translation>Precalentar</translation>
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
        <source>烹饪参数</source>
        <translation>Parámetros de cocción</translation>
    </message>
    <message>
        <source>烤箱温度</source>
        <translation>Temperatura del horno</translation>
    </message>
    <message>
        <source>探针温度</source>
        <translation>Temperatura de la sonda</translation>
    </message>
    <message>
        <source>实时温度曲线</source>
        <translation>Curvas de temperatura en vivo</translation>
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
        <source>返回</source>
        <translation>Volver</translation>
    </message>
    <message>
        <source>取消烹饪</source>
        <translation>Cancelar cocción</translation>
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
        <source>慢炖已完成</source>
        <translation>Cocción lenta: terminado</translation>
    </message>
    <message>
        <source>继续慢炖</source>
        <translation>Seguir: cocción lenta</translation>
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
        <source>烘干已完成</source>
        <translation>Deshidratar: terminado</translation>
    </message>
    <message>
        <source>继续烘干</source>
        <translation>Seguir: deshidratar</translation>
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
        <source>炙烤已完成</source>
        <translation>Gratinar: terminado</translation>
    </message>
    <message>
        <source>继续炙烤</source>
        <translation>Seguir: gratinar</translation>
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
        <source>烤吐司已完成</source>
        <translation>Tostar: terminado</translation>
    </message>
    <message>
        <source>继续烤吐司</source>
        <translation>Seguir: tostar</translation>
    </message>
    <message>
        <source>清洁已完成</source>
        <translation>Limpiar: terminado</translation>
    </message>
    <message>
        <source>继续清洁</source>
        <translation>Seguir: limpiar</translation>
    </message>
    <message>
        <source>请选择一种模式以预热</source>
        <translation>Elija un modo para precalentar</translation>
    </message>
    <message>
        <source>烤箱温度设置</source>
        <translation>Temperatura del horno</translation>
    </message>
    <message>
        <source>烘焙温度</source>
        <translation>Temperatura de horneado</translation>
    </message>
    <message>
        <source>烘烤温度</source>
        <translation>Temperatura de asado</translation>
    </message>
    <message>
        <source>空气炸温度</source>
        <translation>Temperatura de freír con aire</translation>
    </message>
    <message>
        <source>其他用户正在观看直播，请稍后再试</source>
        <translation>Otro usuario está viendo el video en vivo. Inténtelo de nuevo más tarde.</translation>
    </message>
    <message>
        <source>烘干温度</source>
        <translation>Temperatura de deshidratado</translation>
    </message>
    <message>
        <source>发酵温度</source>
        <translation>Temperatura de fermentación</translation>
    </message>
    <message>
        <source>翻热温度</source>
        <translation>Temperatura de recalentado</translation>
    </message>
    <message>
        <source>保温温度</source>
        <translation>Temperatura de mantener caliente</translation>
    </message>
    <message>
        <source>炙烤火力</source>
        <translation>Potencia de gratinado</translation>
    </message>
    <message>
        <source>烤箱档位设置</source>
        <translation>Nivel del horno</translation>
    </message>
    <message>
        <source>加载失败，点击重试</source>
        <translation>Error al cargar. Toque para reintentar</translation>
    </message>
    <message>
        <source>确认删除已加载的%d条记录？</source>
        <translation>¿Eliminar los %d registros cargados?</translation>
    </message>
    <message>
        <source>部分缓存未能清除</source>
        <translation>No se pudo borrar parte de la caché</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>准备烹饪！</source>
        <translation>¡A cocinar!</translation>
    </message>
    <message>
        <source>已经连接您的烤箱</source>
        <translation>Su horno está conectado</translation>
    </message>
    <message>
        <source>烤箱预热</source>
        <translation>Precalentar horno</translation>
    </message>
    <message>
        <source>烤箱已断开</source>
        <translation>Horno desconectado</translation>
    </message>
    <message>
        <source>请检查烤箱的网络连接是否正常。</source>
        <translation>Revise la conexión de red del horno.</translation>
    </message>
    <message>
        <source>烤箱正在升级中</source>
        <translation>El horno se está actualizando</translation>
    </message>
    <message>
        <source>烤箱升级中，无法启动烹饪</source>
        <translation>No se puede cocinar mientras el horno se actualiza</translation>
    </message>
    <message>
        <source>烤箱正在准备</source>
        <translation>El horno se está preparando</translation>
    </message>
    <message>
        <source>请先在烤箱上完成首次开机设置后再启动烹饪</source>
        <translation>Complete la configuración inicial en el horno antes de cocinar</translation>
    </message>
    <message>
        <source>烤箱正在清洁中</source>
        <translation>El horno se está limpiando</translation>
    </message>
    <message>
        <source>烤箱清洁中时无法使用烹饪功能</source>
        <translation>No se puede cocinar mientras el horno se limpia</translation>
    </message>
    <message>
        <source>无法启动烤箱，请点击顶部提示查看详情</source>
        <translation>El horno no puede iniciar. Toque el aviso de arriba para ver los detalles</translation>
    </message>
    <message>
        <source>网络未连接</source>
        <translation>Sin conexión de red</translation>
    </message>
    <message>
        <source>请检查当前设备的移动数据网络或Wi-Fi是否已开启。</source>
        <translation>Revise que los datos móviles o el Wi-Fi estén activados en este dispositivo.</translation>
    </message>
    <message>
        <source>序列号 %@</source>
        <translation>Número de serie %@</translation>
    </message>
    <message>
        <source>故障代码 %@</source>
        <translation>Código de falla %@</translation>
    </message>
    <message>
        <source>售后电话  %@</source>
        <translation>Servicio posventa  %@</translation>
    </message>
    <message>
        <source>此设备无法拨打电话，请拨打售后电话 %@</source>
        <translation>Este dispositivo no puede hacer llamadas. Llame al servicio posventa: %@</translation>
    </message>
    <message>
        <source>请尝试插拔电源，如果仍有问题请致电售后</source>
        <translation>Desenchufe el horno y vuelva a enchufarlo. Si el problema continúa, llame al servicio posventa</translation>
    </message>
    <message>
        <source>请拔出探针并更换新探针，如果仍有问题请致电售后</source>
        <translation>Retire la sonda y cámbiela por una nueva. Si el problema continúa, llame al servicio posventa</translation>
    </message>
    <message>
        <source>今天 HH:mm</source>
        <translation>&apos;Hoy&apos; HH:mm</translation>
    </message>
    <message>
        <source>昨天 HH:mm</source>
        <translation>&apos;Ayer&apos; HH:mm</translation>
    </message>
    <message>
        <source>yyyy年M月d日 HH:mm</source>
        <translation>d/M/yyyy HH:mm</translation>
    </message>
    <message>
        <source>连续点击5次以上,进入环境切换功能</source>
        <translation>5+ toques: cambiar entorno</translation>
    </message>
    <message>
        <source>档位 %@ 模式 %@</source>
        <translation>%2$@ (%1$@)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>模式 %@ 档位 %@</source>
        <translation>%1$@ (%2$@)</translation>
    </message>
    <message>
        <source>解绑成功_三方账号</source>
        <translation>Cuenta desvinculada</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Ocultar</translation>
    </message>
    <message>
        <source>新手机号与当前手机号相同</source>
        <translation>Este ya es el número de teléfono de su cuenta</translation>
    </message>
    <message>
        <source>所选文件不是图片</source>
        <translation>El archivo elegido no es una imagen</translation>
    </message>
</context>
</TS>
