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
        <translation>Oven temperature</translation>
    </message>
    <message>
        <source>探针温度曲线</source>
        <translation>Probe temperature</translation>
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
        <translation>With preheat on, do not insert the probe,
or preheating will be skipped</translation>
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
        <translation>Select all</translation>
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
        <translation>Search for what you'd like to eat</translation>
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
        <source>预计时间</source>
        <translation>Estimated time</translation>
    </message>
    <message>
        <source>烹饪完成_浮窗</source>
        <translation>Done</translation>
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
        <translation>Preheat to</translation>
    </message>
    <message>
        <source>降温至</source>
        <translation>Cool down to</translation>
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
        <source>保温</source>
        <translation>Keep warm</translation>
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
        <source>空气炸</source>
        <translation>Air fry</translation>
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
        <source>慢炖</source>
        <translation>Slow cook</translation>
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
        <source>翻热</source>
        <translation>Reheat</translation>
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
        <source>烘干</source>
        <translation>Dehydrate</translation>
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
        <source>发酵</source>
        <translation>Proof</translation>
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
        <source>炙烤</source>
        <translation>Broil</translation>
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
        <source>烘焙</source>
        <translation>Bake</translation>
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
        <source>烘烤</source>
        <translation>Roast</translation>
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
        <source>烤吐司</source>
        <translation>Toast</translation>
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
        <source>清洁</source>
        <translation>Clean</translation>
    </message>
    <message>
        <source>清洁已完成</source>
        <translation>Clean finished</translation>
    </message>
    <message>
        <source>继续清洁</source>
        <translation>Continue: clean</translation>
    </message>
</context>
</TS>
