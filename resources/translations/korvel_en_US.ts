<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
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
        <source>网络连接失败</source>
        <translation>Network connection failed</translation>
    </message>
    <message>
        <source>服务器返回数据格式错误</source>
        <translation>Invalid response from the server</translation>
    </message>
    <message>
        <source>烤箱温度曲线</source>
        <translation>Oven temp.</translation>
    </message>
    <message>
        <source>探针温度曲线</source>
        <translation>Probe temp.</translation>
    </message>
    <message>
        <source>查看详情</source>
        <translation>View details</translation>
    </message>
    <message>
        <source>您的账号已在其它设备登录</source>
        <translation>Your account has signed in on another device</translation>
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
        <translation>With preheat on, do not insert the probe, or preheating will be skipped</translation>
    </message>
    <message>
        <source>用户登录超时</source>
        <translation>Your session has expired</translation>
    </message>
    <message>
        <source>检测到当前网络未打开</source>
        <translation>The network appears to be off</translation>
    </message>
    <message>
        <source>是否打开网络进行刷新</source>
        <translation>Turn on the network to refresh?</translation>
    </message>
    <message>
        <source>App当前版本过低</source>
        <translation>This app version is too old</translation>
    </message>
    <message>
        <source>为体验完整的App功能，请先进行版本更新</source>
        <translation>Please update the app to use all of its features</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>New version available</translation>
    </message>
    <message>
        <source>App当前版本较低，可能会影响某些功能使用，是否立即更新</source>
        <translation>This app version is out of date and some features may not work. Update now?</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Update now</translation>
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
        <translation>All</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>菜谱</source>
        <translation>Recipes</translation>
    </message>
    <message>
        <source>搜一搜你想吃的</source>
        <translation>Search recipes</translation>
    </message>
    <message>
        <source>点击或上拉加载更多</source>
        <translation>Tap or pull up to load more</translation>
    </message>
    <message>
        <source>正在加载更多的数据...</source>
        <translation>Loading more...</translation>
    </message>
    <message>
        <source>已经全部加载完毕</source>
        <translation>That's everything</translation>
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
    <message>
        <source>模式</source>
        <translation>Modes</translation>
    </message>
    <message>
        <source>我的</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>获取设备信息失败</source>
        <translation>Could not load your ovens</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>调试工具</source>
        <translation>Debug tools</translation>
    </message>
    <message>
        <source>%@ 授权登录</source>
        <translation>Sign in with %@</translation>
    </message>
    <message>
        <source>开发环境：是否同意授权？</source>
        <translation>Developer build: grant the sign-in?</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>Deny</translation>
    </message>
    <message>
        <source>同意</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>不可低于当前设置的探针温度</source>
        <translation>Can't be lower than the probe temperature set: </translation>
    </message>
    <message>
        <source>中修改。</source>
        <translation> to change it.</translation>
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
        <translation>Start </translation>
    </message>
    <message>
        <source>开始发酵</source>
        <translation>Start proofing</translation>
    </message>
    <message>
        <source>烹饪时长：</source>
        <translation>Cook time: </translation>
    </message>
    <message>
        <source>没有更多了</source>
        <translation>No more</translation>
    </message>
    <message>
        <source>没有找到相关菜谱~</source>
        <translation>No matching recipes~</translation>
    </message>
    <message>
        <source>开始烹饪</source>
        <translation>Start cooking</translation>
    </message>
    <message>
        <source>您可以查看并改变烹饪设置，但无法远程启动预热。您可在烤箱的</source>
        <translation>You can view and change the settings, but preheat can't be started remotely. Use the oven's </translation>
    </message>
    <message>
        <source>您无法对烤箱进行任何远程操作。可在烤箱的</source>
        <translation>The oven can't be operated remotely. Use the oven's </translation>
    </message>
    <message>
        <source>设置-远程控制</source>
        <translation>Settings - Remote control</translation>
    </message>
    <message>
        <source>智能烤箱</source>
        <translation>Smart oven</translation>
    </message>
    <message>
        <source>智能烤箱_默认名称</source>
        <translation>Smart oven</translation>
    </message>
    <message>
        <source>烤箱工作中</source>
        <translation>The oven is working</translation>
    </message>
    <message>
        <source>烤箱已禁止远程控制</source>
        <translation>Remote control is off on the oven</translation>
    </message>
    <message>
        <source>烤箱已禁止远程预热</source>
        <translation>Remote preheat is off on the oven</translation>
    </message>
    <message>
        <source>烤箱已配置好所有参数，
点击按钮开始保温吧</source>
        <translation>Everything is set up,
tap the button to keep warm</translation>
    </message>
    <message>
        <source>烤箱温度过高</source>
        <translation>The oven is too hot</translation>
    </message>
    <message>
        <source>烤箱过热</source>
        <translation>The oven is overheated</translation>
    </message>
    <message>
        <source>开始预热</source>
        <translation>Start preheating</translation>
    </message>
    <message>
        <source>烹饪时长</source>
        <translation>Cook time</translation>
    </message>
    <message>
        <source>烘烤等级</source>
        <translation>Doneness</translation>
    </message>
    <message>
        <source>暂无数据</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>食材清单</source>
        <translation>Ingredients</translation>
    </message>
    <message>
        <source>烹饪工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>烹饪步骤</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>烹饪步骤%ld/%ld</source>
        <translation>Step %ld/%ld</translation>
    </message>
    <message>
        <source>预热中</source>
        <translation>Preheating</translation>
    </message>
    <message>
        <source>请放入食物</source>
        <translation>Put the food in</translation>
    </message>
    <message>
        <source>烹饪中</source>
        <translation>Cooking</translation>
    </message>
    <message>
        <source>烹饪完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>烹饪模式</source>
        <translation>Cooking modes</translation>
    </message>
    <message>
        <source>箱门未关闭，请先关闭箱门</source>
        <translation>The door is open, please close it first</translation>
    </message>
    <message>
        <source>设置探针</source>
        <translation>Set probe</translation>
    </message>
    <message>
        <source>请勿遮挡烤箱四周通风孔，在烤箱冷却的过程中请不要拔掉插头。</source>
        <translation>Keep the vents around the oven clear and leave it plugged in while it cools down.</translation>
    </message>
    <message>
        <source>请将食物探针插入烤箱内左侧接口</source>
        <translation>Plug the food probe into the socket on the left inside the oven</translation>
    </message>
    <message>
        <source>食物探针过热</source>
        <translation>The food probe is overheated</translation>
    </message>
    <message>
        <source>为避免探针损坏，烹饪已停止。请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。</source>
        <translation>Cooking has stopped to protect the probe. Remove it with oven gloves and let it cool before cooking again.</translation>
    </message>
    <message>
        <source>为避免探针损坏，请佩戴手套拔出探针，待探针充分冷却后再进行烹饪。</source>
        <translation>To protect the probe, remove it with oven gloves and let it cool before cooking.</translation>
    </message>
    <message>
        <source>烤箱当前温度%@%@，高于您设置的发酵温度。建议打开箱门静置几分钟后再点击“开始发酵”</source>
        <translation>The oven is at %@%@, above your proofing temperature. Open the door for a few minutes, then tap &quot;Start proofing&quot;</translation>
    </message>
    <message>
        <source>空气炸</source>
        <translation>Air fry</translation>
    </message>
    <message>
        <source>烘焙</source>
        <translation>Bake</translation>
    </message>
    <message>
        <source>烘烤</source>
        <translation>Roast</translation>
    </message>
    <message>
        <source>炙烤</source>
        <translation>Broil</translation>
    </message>
    <message>
        <source>烤吐司</source>
        <translation>Toast</translation>
    </message>
    <message>
        <source>翻热</source>
        <translation>Reheat</translation>
    </message>
    <message>
        <source>慢炖</source>
        <translation>Slow cook</translation>
    </message>
    <message>
        <source>烘干</source>
        <translation>Dehydrate</translation>
    </message>
    <message>
        <source>发酵</source>
        <translation>Proof</translation>
    </message>
    <message>
        <source>关于应用</source>
        <translation>About</translation>
    </message>
    <message>
        <source>科维尔公司 版权所有
Copyright © Korvel. All Rights Reserved.</source>
        <translation>Copyright © Korvel. All rights reserved.</translation>
    </message>
    <message>
        <source>科维尔App《用户协议》</source>
        <translation>Korvel App User Agreement</translation>
    </message>
    <message>
        <source>科维尔App《隐私政策》</source>
        <translation>Korvel App Privacy Policy</translation>
    </message>
    <message>
        <source>%@   |   %@</source>
        <translation>%@   |   %@</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>昵称保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>清除缓存</source>
        <translation>Clear cache</translation>
    </message>
    <message>
        <source>是否清除应用缓存？</source>
        <translation>Clear the app&#x27;s cache?</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>清除成功</source>
        <translation>Cleared</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>帮助与反馈</source>
        <translation>Help &amp; feedback</translation>
    </message>
    <message>
        <source>1、请检查设备和路由器是否正常接入网络。</source>
        <translation>1. Check that the oven and the router are connected to the network.</translation>
    </message>
    <message>
        <source>2、可能是路由器允许接入的设备数量已经超过最大限制。</source>
        <translation>2. The router may already have as many devices as it allows.</translation>
    </message>
    <message>
        <source>3、可能是路由器的WiFi为5G频段，请切换到2.4G频段。</source>
        <translation>3. The router's Wi-Fi may be on 5 GHz; switch it to 2.4 GHz.</translation>
    </message>
    <message>
        <source>Y-flow OS</source>
        <translation>Y-flow OS</translation>
    </message>
    <message>
        <source>下载“科维尔”App扫描该二维码，分享使用吧！</source>
        <translation>Scan this code with the Korvel app to share the oven!</translation>
    </message>
    <message>
        <source>二维码信息有误</source>
        <translation>This QR code is not valid</translation>
    </message>
    <message>
        <source>二维码加载失败</source>
        <translation>QR code failed to load</translation>
    </message>
    <message>
        <source>产品型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>倒计时一分钟</source>
        <translation>One minute left</translation>
    </message>
    <message>
        <source>共享设备</source>
        <translation>Share Oven</translation>
    </message>
    <message>
        <source>去开启</source>
        <translation>Turn On</translation>
    </message>
    <message>
        <source>开启系统通知以接收消息提醒</source>
        <translation>Turn on notifications to receive reminders</translation>
    </message>
    <message>
        <source>本机没有系统通知服务，提醒不会在此弹出</source>
        <translation>No notification service on this computer: reminders will not pop up here</translation>
    </message>
    <message>
        <source>您现在可以远程控制烤箱</source>
        <translation>You can now control the oven remotely</translation>
    </message>
    <message>
        <source>意见反馈</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>智能烤箱_说明书</source>
        <translation>Oven manual</translation>
    </message>
    <message>
        <source>加载失败</source>
        <translation>Failed to load</translation>
    </message>
    <message>
        <source>说明书加载失败</source>
        <translation>The manual could not be loaded.</translation>
    </message>
    <message>
        <source>手机号登录/注册</source>
        <translation>Sign in with your phone</translation>
    </message>
    <message>
        <source>未注册的手机号验证通过后将自动注册</source>
        <translation>New numbers are registered once verified</translation>
    </message>
    <message>
        <source>请输入手机号码</source>
        <translation>Enter your phone number</translation>
    </message>
    <message>
        <source>获取验证码</source>
        <translation>Get code</translation>
    </message>
    <message>
        <source>账号密码登录</source>
        <translation>Sign in with password</translation>
    </message>
    <message>
        <source>请输入正确的手机号</source>
        <translation>Please enter a valid phone number</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Enter your password</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>短信验证码登录</source>
        <translation>Sign in with a text code</translation>
    </message>
    <message>
        <source>忘记密码</source>
        <translation>Forgot password</translation>
    </message>
    <message>
        <source>您的账号已在其他设备登录，是否切换至本设备登录？</source>
        <translation>Your account is signed in on another device. Sign in on this device instead?</translation>
    </message>
    <message>
        <source>其他登录方式</source>
        <translation>Other ways to sign in</translation>
    </message>
    <message>
        <source>注册即代表您同意“科维尔”App的用户协议及隐私政策</source>
        <translation>By signing up you agree to the Korvel app's %@ and %@</translation>
    </message>
    <message>
        <source>用户协议</source>
        <translation>User Agreement</translation>
    </message>
    <message>
        <source>隐私政策</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>第三方账号绑定</source>
        <translation>Linked accounts</translation>
    </message>
    <message>
        <source>未安装"%@"，请用其他方式重试</source>
        <translation>"%@" is not installed. Please try another way</translation>
    </message>
    <message>
        <source>微信</source>
        <translation>WeChat</translation>
    </message>
    <message>
        <source>解绑成功</source>
        <translation>Oven unpaired</translation>
    </message>
    <message>
        <source>确定要解绑第三方账号吗？</source>
        <translation>Unlink this account?</translation>
    </message>
    <message>
        <source>QQ</source>
        <translation>QQ</translation>
    </message>
    <message>
        <source>未安装&quot;%@&quot;，请安装后重试</source>
        <translation>&quot;%@&quot; is not installed. Install it and try again.</translation>
    </message>
    <message>
        <source>用户授权失败</source>
        <translation>Authorisation failed</translation>
    </message>
    <message>
        <source>绑定成功_三方账号</source>
        <translation>Account linked</translation>
    </message>
    <message>
        <source>苹果账号</source>
        <translation>Apple ID</translation>
    </message>
    <message>
        <source>%@已绑定其他账号,登录该账号解绑后重试</source>
        <translation>This %@ account is linked to another user. Sign in there, unlink it and try again.</translation>
    </message>
    <message>
        <source>相册</source>
        <translation>Photo library</translation>
    </message>
    <message>
        <source>选择图片</source>
        <translation>Choose a picture</translation>
    </message>
    <message>
        <source>我的账号</source>
        <translation>My account</translation>
    </message>
    <message>
        <source>头像</source>
        <translation>Profile picture</translation>
    </message>
    <message>
        <source>昵称</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <source>手机号</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>输入验证码</source>
        <translation>Enter the code</translation>
    </message>
    <message>
        <source>已发送6位验证码至</source>
        <translation>A 6-digit code was sent to</translation>
    </message>
    <message>
        <source>重新发送(%ds)</source>
        <translation>Resend (%ds)</translation>
    </message>
    <message>
        <source>重新发送</source>
        <translation>Resend</translation>
    </message>
    <message>
        <source>绑定手机号</source>
        <translation>Link phone number</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>重置密码</source>
        <translation>Reset password</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>6-16位大小写字母/数字/符号</source>
        <translation>6-16 letters, digits or symbols</translation>
    </message>
    <message>
        <source>修改密码</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>拍照</source>
        <translation>Take photo</translation>
    </message>
    <message>
        <source>更改头像</source>
        <translation>Change profile picture</translation>
    </message>
    <message>
        <source>上传头像</source>
        <translation>Uploading picture</translation>
    </message>
    <message>
        <source>是否确定退出登录？</source>
        <translation>Sign out now?</translation>
    </message>
    <message>
        <source>修改昵称</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <source>请输入昵称</source>
        <translation>Enter a nickname</translation>
    </message>
    <message>
        <source>扫描设备二维码</source>
        <translation>Scan Oven QR Code</translation>
    </message>
    <message>
        <source>扫码绑定</source>
        <translation>Scan to Pair</translation>
    </message>
    <message>
        <source>接受设备提醒</source>
        <translation>Oven reminders</translation>
    </message>
    <message>
        <source>接收系统提醒</source>
        <translation>System reminders</translation>
    </message>
    <message>
        <source>提交</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>文字描述200字以内</source>
        <translation>Up to 200 characters</translation>
    </message>
    <message>
        <source>新设备绑定</source>
        <translation>New oven paired</translation>
    </message>
    <message>
        <source>最多16个字符</source>
        <translation>Up to 16 characters</translation>
    </message>
    <message>
        <source>正在绑定</source>
        <translation>Pairing</translation>
    </message>
    <message>
        <source>没有摄像头或摄像头不可用</source>
        <translation>No camera, or the camera is unavailable</translation>
    </message>
    <message>
        <source>消息设置</source>
        <translation>Reminder Settings</translation>
    </message>
    <message>
        <source>点击二维码手动刷新</source>
        <translation>Tap the code to refresh it</translation>
    </message>
    <message>
        <source>烤箱修改名称成功</source>
        <translation>Oven renamed</translation>
    </message>
    <message>
        <source>相机权限未开启，请进入“设置-隐私-相机”中开启相机权限</source>
        <translation>Camera access is off. Turn it on in Settings &gt; Privacy &gt; Camera.</translation>
    </message>
    <message>
        <source>绑定失败</source>
        <translation>Pairing failed</translation>
    </message>
    <message>
        <source>绑定失败？</source>
        <translation>Pairing failed?</translation>
    </message>
    <message>
        <source>绑定成功</source>
        <translation>Paired</translation>
    </message>
    <message>
        <source>编辑名称</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>解绑后，该用户将不能再使用手机端控制设备</source>
        <translation>After unpairing, this account can no longer control the oven from the phone.</translation>
    </message>
    <message>
        <source>解绑后，该账号将不能再使用移动端控制设备</source>
        <translation>After unpairing, this account can no longer control the oven from a mobile device.</translation>
    </message>
    <message>
        <source>设备信息</source>
        <translation>Oven Information</translation>
    </message>
    <message>
        <source>设备新版本更新</source>
        <translation>New oven version</translation>
    </message>
    <message>
        <source>设备菜单</source>
        <translation>Oven Menu</translation>
    </message>
    <message>
        <source>设备解绑</source>
        <translation>Unpair Oven</translation>
    </message>
    <message>
        <source>请对准设备二维码扫描</source>
        <translation>Point at the oven's QR code</translation>
    </message>
    <message>
        <source>请将设备尽量靠近路由器</source>
        <translation>Keep the oven close to the router</translation>
    </message>
    <message>
        <source>请检查网络后重试</source>
        <translation>Check the network and try again</translation>
    </message>
    <message>
        <source>请检查网络连接</source>
        <translation>Check the network connection</translation>
    </message>
    <message>
        <source>请输入设备名称</source>
        <translation>Enter the oven's name</translation>
    </message>
    <message>
        <source>轻触照亮</source>
        <translation>Tap for light</translation>
    </message>
    <message>
        <source>进度提醒</source>
        <translation>Progress Reminders</translation>
    </message>
    <message>
        <source>遇到的问题或好的改进建议</source>
        <translation>Problems you met or ideas to improve</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>限制16个字符</source>
        <translation>16 characters at most</translation>
    </message>
    <message>
        <source>消息中心</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>未设置昵称</source>
        <translation>No nickname</translation>
    </message>
    <message>
        <source>未登录</source>
        <translation>Not signed in</translation>
    </message>
    <message>
        <source>设备提醒</source>
        <translation>Oven reminders</translation>
    </message>
    <message>
        <source>系统提醒</source>
        <translation>System reminders</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>消息列表为空～</source>
        <translation>No messages yet</translation>
    </message>
    <message>
        <source>确认清空全部记录？</source>
        <translation>Delete all messages?</translation>
    </message>
    <message>
        <source>确认删除当前记录？</source>
        <translation>Delete the selected messages?</translation>
    </message>
    <message>
        <source>预热完成</source>
        <translation>Preheat done</translation>
    </message>
    <message>
        <source>多功能智能烤箱</source>
        <translation>Multi-function Smart Oven</translation>
    </message>
    <message>
        <source>手机APP联动操控</source>
        <translation>Control It from the App</translation>
    </message>
    <message>
        <source>请点击烤箱屏幕上的“远程连接”按钮，并点击下方的“扫码绑定”扫描屏幕上的二维码进行添加</source>
        <translation>Tap "Remote Connection" on the oven's screen, then tap "Scan to Pair" below and scan the code it shows.</translation>
    </message>
    <message>
        <source>烤箱，吐司机，脱水机，空气炸锅，炖锅，烤炉和保温抽屉为一体的多功能智能烤箱</source>
        <translation>An oven, toaster, dehydrator, air fryer, slow cooker, broiler and warming drawer in one.</translation>
    </message>
    <message>
        <source>一键APP开启智能烘焙，通过手机查看摄像头画面，实时掌握烤箱内食物状态，智能提醒烹饪进度</source>
        <translation>Start baking from the app, watch the oven camera on your phone and get reminders as cooking progresses.</translation>
    </message>
    <message>
        <source>修改绑定手机号</source>
        <translation>Change phone number</translation>
    </message>
    <message>
        <source>输入新手机号码</source>
        <translation>Enter the new phone number</translation>
    </message>
    <message>
        <source>手机号已绑定其他账号，请登录该账号解绑后重试</source>
        <translation>This number is linked to another account. Sign in to that account, unlink it and try again.</translation>
    </message>
    <message>
        <source>为了保证您的账号安全，请验证身份</source>
        <translation>To keep your account safe, please verify it is you</translation>
    </message>
    <message>
        <source>手机号码为空</source>
        <translation>No phone number</translation>
    </message>
    <message>
        <source>密码修改设置成功</source>
        <translation>Password changed</translation>
    </message>
    <message>
        <source>密码重置设置成功</source>
        <translation>Password reset</translation>
    </message>
    <message>
        <source>请使用新密码登录</source>
        <translation>Sign in with your new password</translation>
    </message>
    <message>
        <source>您无法对烤箱进行任何远程操作。可在烤箱的"设置-远程控制"中修改。</source>
        <translation>You cannot control the oven remotely. Change it on the oven under "Settings - Remote control".</translation>
    </message>
    <message>
        <source>预计时间</source>
        <translation>Estimated time</translation>
    </message>
    <message>
        <source>烹饪完成_浮窗</source>
        <translation>Cooking done</translation>
    </message>
    <message>
        <source>食物当前%@%@</source>
        <translation>Food now %@%@</translation>
    </message>
    <message>
        <source>食物目标温度</source>
        <translation>Food target</translation>
    </message>
    <message>
        <source>正在计算
烹饪时间</source>
        <translation>Calculating
cooking time</translation>
    </message>
    <message>
        <source>重新计算
烹饪时间</source>
        <translation>Recalculating
cooking time</translation>
    </message>
    <message>
        <source>计算时间中</source>
        <translation>Calculating</translation>
    </message>
    <message>
        <source>重新计算时间</source>
        <translation>Recalculating</translation>
    </message>
    <message>
        <source>请插入探针</source>
        <translation>Please insert the probe</translation>
    </message>
    <message>
        <source>请插入探针_浮窗</source>
        <translation>Insert probe</translation>
    </message>
    <message>
        <source>%d分钟%d秒</source>
        <translation>%d min %d s</translation>
    </message>
    <message>
        <source>预热至</source>
        <translation>Preheating to</translation>
    </message>
    <message>
        <source>降温至</source>
        <translation>Cooling to</translation>
    </message>
    <message>
        <source>预热后将烹饪</source>
        <translation>After preheating, cook for</translation>
    </message>
    <message>
        <source>预热已完成</source>
        <translation>Preheated</translation>
    </message>
    <message>
        <source>烤箱已就绪</source>
        <translation>The oven is ready</translation>
    </message>
    <message>
        <source>放入食物以开始烹饪</source>
        <translation>Put the food in to start cooking</translation>
    </message>
    <message>
        <source>操作失败，请重试!</source>
        <translation>Failed, please try again!</translation>
    </message>
    <message>
        <source>已取消收藏</source>
        <translation>Removed from favourites</translation>
    </message>
    <message>
        <source>收藏成功</source>
        <translation>Added to favourites</translation>
    </message>
    <message>
        <source>准备时间</source>
        <translation>Prep</translation>
    </message>
    <message>
        <source>烹饪时间</source>
        <translation>Cook time</translation>
    </message>
    <message>
        <source>%@人份</source>
        <translation>Serves %@</translation>
    </message>
    <message>
        <source>准备</source>
        <translation>Prep</translation>
    </message>
    <message>
        <source>烹饪</source>
        <translation>Cook</translation>
    </message>
    <message>
        <source>份量</source>
        <translation>Serves</translation>
    </message>
    <message>
        <source>历史搜索</source>
        <translation>Recent searches</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>确定删除全部历史搜索？</source>
        <translation>Delete all recent searches?</translation>
    </message>
    <message>
        <source>网络错误</source>
        <translation>Network error</translation>
    </message>
    <message>
        <source>菜谱不存在</source>
        <translation>Recipe not found</translation>
    </message>
    <message>
        <source>我的收藏</source>
        <translation>My favourites</translation>
    </message>
    <message>
        <source>确认删除当前收藏？</source>
        <translation>Remove the selected favourites?</translation>
    </message>
    <message>
        <source>确认清空全部收藏？</source>
        <translation>Remove all favourites?</translation>
    </message>
    <message>
        <source>没有收藏记录，快去收藏吧~</source>
        <translation>No favourites yet~</translation>
    </message>
    <message>
        <source>保温</source>
        <translation>Keep warm</translation>
    </message>
    <message>
        <source>清洁</source>
        <translation>Clean</translation>
    </message>
    <message>
        <source>开始空气炸</source>
        <translation>Start air frying</translation>
    </message>
    <message>
        <source>开始烘焙</source>
        <translation>Start baking</translation>
    </message>
    <message>
        <source>开始烘烤</source>
        <translation>Start roasting</translation>
    </message>
    <message>
        <source>开始炙烤</source>
        <translation>Start broiling</translation>
    </message>
    <message>
        <source>开始烤吐司</source>
        <translation>Start toasting</translation>
    </message>
    <message>
        <source>开始翻热</source>
        <translation>Start reheating</translation>
    </message>
    <message>
        <source>开始慢炖</source>
        <translation>Start slow cooking</translation>
    </message>
    <message>
        <source>开始烘干</source>
        <translation>Start dehydrating</translation>
    </message>
    <message>
        <source>开始保温</source>
        <translation>Start keeping warm</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>火力</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>烤色</source>
        <translation>Shade</translation>
    </message>
    <message>
        <source>档位</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>食物探针</source>
        <translation>Food probe</translation>
    </message>
    <message>
        <source>热风</source>
        <translation>Convection</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotisserie</translation>
    </message>
    <message>
        <source>预热</source>
        <translation>Preheat</translation>
    </message>
    <message>
        <source>热风·</source>
        <translation>Convection · </translation>
    </message>
    <message>
        <source>%ld档</source>
        <translation>Level %ld</translation>
    </message>
    <message>
        <source>烹饪已完成%d分钟</source>
        <translation>Cooked for %d min</translation>
    </message>
    <message>
        <source>请享用！</source>
        <translation>Enjoy!</translation>
    </message>
    <message>
        <source>烹饪倒计时已完成</source>
        <translation>Cooking countdown finished</translation>
    </message>
    <message>
        <source>烹饪已停止，&#xd;请检查食物探针是否正确插入</source>
        <translation>Cooking stopped.&#xd;Please check that the food probe is inserted correctly</translation>
    </message>
    <message>
        <source>烹饪已因时间过长而停止</source>
        <translation>Cooking stopped because it ran too long</translation>
    </message>
    <message>
        <source>烹饪参数</source>
        <translation>Cooking parameters</translation>
    </message>
    <message>
        <source>烤箱温度</source>
        <translation>Oven temperature</translation>
    </message>
    <message>
        <source>探针温度</source>
        <translation>Probe temperature</translation>
    </message>
    <message>
        <source>实时温度曲线</source>
        <translation>Live temperature curves</translation>
    </message>
    <message>
        <source>烹饪设置</source>
        <translation>Cook settings</translation>
    </message>
    <message>
        <source>继续烹饪</source>
        <translation>Continue cooking</translation>
    </message>
    <message>
        <source>再加</source>
        <translation>Add </translation>
    </message>
    <message>
        <source>低</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>取消烹饪</source>
        <translation>Cancel cooking</translation>
    </message>
    <message>
        <source>空气炸已完成</source>
        <translation>Air fry finished</translation>
    </message>
    <message>
        <source>继续空气炸</source>
        <translation>Continue: air fry</translation>
    </message>
    <message>
        <source>慢炖已完成</source>
        <translation>Slow cook finished</translation>
    </message>
    <message>
        <source>继续慢炖</source>
        <translation>Continue: slow cook</translation>
    </message>
    <message>
        <source>翻热已完成</source>
        <translation>Reheat finished</translation>
    </message>
    <message>
        <source>继续翻热</source>
        <translation>Continue: reheat</translation>
    </message>
    <message>
        <source>保温已完成</source>
        <translation>Keep warm finished</translation>
    </message>
    <message>
        <source>继续保温</source>
        <translation>Continue: keep warm</translation>
    </message>
    <message>
        <source>烘干已完成</source>
        <translation>Dehydrate finished</translation>
    </message>
    <message>
        <source>继续烘干</source>
        <translation>Continue: dehydrate</translation>
    </message>
    <message>
        <source>发酵已完成</source>
        <translation>Proof finished</translation>
    </message>
    <message>
        <source>继续发酵</source>
        <translation>Continue: proof</translation>
    </message>
    <message>
        <source>炙烤已完成</source>
        <translation>Broil finished</translation>
    </message>
    <message>
        <source>继续炙烤</source>
        <translation>Continue: broil</translation>
    </message>
    <message>
        <source>烘焙已完成</source>
        <translation>Bake finished</translation>
    </message>
    <message>
        <source>继续烘焙</source>
        <translation>Continue: bake</translation>
    </message>
    <message>
        <source>烘烤已完成</source>
        <translation>Roast finished</translation>
    </message>
    <message>
        <source>继续烘烤</source>
        <translation>Continue: roast</translation>
    </message>
    <message>
        <source>菜谱已完成</source>
        <translation>Recipe finished</translation>
    </message>
    <message>
        <source>继续菜谱</source>
        <translation>Continue: recipe</translation>
    </message>
    <message>
        <source>烤吐司已完成</source>
        <translation>Toast finished</translation>
    </message>
    <message>
        <source>继续烤吐司</source>
        <translation>Continue: toast</translation>
    </message>
    <message>
        <source>清洁已完成</source>
        <translation>Clean finished</translation>
    </message>
    <message>
        <source>继续清洁</source>
        <translation>Continue: clean</translation>
    </message>
    <message>
        <source>请选择一种模式以预热</source>
        <translation>Choose a mode to preheat for</translation>
    </message>
    <message>
        <source>烤箱温度设置</source>
        <translation>Oven temperature</translation>
    </message>
    <message>
        <source>烘焙温度</source>
        <translation>Bake temperature</translation>
    </message>
    <message>
        <source>烘烤温度</source>
        <translation>Roast temperature</translation>
    </message>
    <message>
        <source>空气炸温度</source>
        <translation>Air fry temperature</translation>
    </message>
    <message>
        <source>其他用户正在观看直播，请稍后再试</source>
        <translation>Another user is watching the live video. Please try again later.</translation>
    </message>
    <message>
        <source>烘干温度</source>
        <translation>Dehydrate temperature</translation>
    </message>
    <message>
        <source>发酵温度</source>
        <translation>Proofing temperature</translation>
    </message>
    <message>
        <source>翻热温度</source>
        <translation>Reheat temperature</translation>
    </message>
    <message>
        <source>保温温度</source>
        <translation>Keep warm temperature</translation>
    </message>
    <message>
        <source>炙烤火力</source>
        <translation>Broil power</translation>
    </message>
    <message>
        <source>烤箱档位设置</source>
        <translation>Oven level</translation>
    </message>
    <message>
        <source>加载失败，点击重试</source>
        <translation>Loading failed. Tap to try again</translation>
    </message>
    <message>
        <source>确认删除已加载的%d条记录？</source>
        <translation>Delete the %d loaded records?</translation>
    </message>
    <message>
        <source>部分缓存未能清除</source>
        <translation>Some of the cache could not be cleared</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>准备烹饪！</source>
        <translation>Ready to cook!</translation>
    </message>
    <message>
        <source>已经连接您的烤箱</source>
        <translation>Your oven is connected</translation>
    </message>
    <message>
        <source>烤箱预热</source>
        <translation>Preheat oven</translation>
    </message>
    <message>
        <source>烤箱已断开</source>
        <translation>Oven disconnected</translation>
    </message>
    <message>
        <source>请检查烤箱的网络连接是否正常。</source>
        <translation>Check the oven&#x27;s network connection.</translation>
    </message>
    <message>
        <source>烤箱正在升级中</source>
        <translation>The oven is updating</translation>
    </message>
    <message>
        <source>烤箱升级中，无法启动烹饪</source>
        <translation>Cooking can&#x27;t start while the oven updates</translation>
    </message>
    <message>
        <source>烤箱正在准备</source>
        <translation>The oven is getting ready</translation>
    </message>
    <message>
        <source>请先在烤箱上完成首次开机设置后再启动烹饪</source>
        <translation>Finish the first-time setup on the oven before cooking</translation>
    </message>
    <message>
        <source>烤箱正在清洁中</source>
        <translation>The oven is cleaning</translation>
    </message>
    <message>
        <source>烤箱清洁中时无法使用烹饪功能</source>
        <translation>Cooking is unavailable while the oven cleans</translation>
    </message>
    <message>
        <source>无法启动烤箱，请点击顶部提示查看详情</source>
        <translation>The oven can&#x27;t start. Tap the notice at the top for details</translation>
    </message>
    <message>
        <source>网络未连接</source>
        <translation>No network connection</translation>
    </message>
    <message>
        <source>请检查当前设备的移动数据网络或Wi-Fi是否已开启。</source>
        <translation>Check that mobile data or Wi-Fi is on for this device.</translation>
    </message>
    <message>
        <source>序列号 %@</source>
        <translation>Serial number %@</translation>
    </message>
    <message>
        <source>故障代码 %@</source>
        <translation>Fault code %@</translation>
    </message>
    <message>
        <source>售后电话  %@</source>
        <translation>After-sales  %@</translation>
    </message>
    <message>
        <source>此设备无法拨打电话，请拨打售后电话 %@</source>
        <translation>This device can&apos;t place calls. Call after-sales on %@</translation>
    </message>
    <message>
        <source>请尝试插拔电源，如果仍有问题请致电售后</source>
        <translation>Unplug the oven and plug it back in. If the problem remains, call after-sales service</translation>
    </message>
    <message>
        <source>请拔出探针并更换新探针，如果仍有问题请致电售后</source>
        <translation>Remove the probe and replace it with a new one. If the problem remains, call after-sales service</translation>
    </message>
    <message>
        <source>今天 HH:mm</source>
        <translation>&apos;Today&apos; HH:mm</translation>
    </message>
    <message>
        <source>昨天 HH:mm</source>
        <translation>&apos;Yesterday&apos; HH:mm</translation>
    </message>
    <message>
        <source>yyyy年M月d日 HH:mm</source>
        <translation>M/d/yyyy HH:mm</translation>
    </message>
    <message>
        <source>连续点击5次以上,进入环境切换功能</source>
        <translation>Tap 5+ times to switch servers</translation>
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
        <translation>Unlinked</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>新手机号与当前手机号相同</source>
        <translation>This is already your account's phone number</translation>
    </message>
    <message>
        <source>所选文件不是图片</source>
        <translation>The chosen file is not a picture</translation>
    </message>
</context>
</TS>
