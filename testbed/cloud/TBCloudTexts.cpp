/*
 * Turns a Chinese text into its Traditional Chinese, English or Spanish wording by looking the
 * exact string up in a fixed table. localised() is the way in; it asks table() for the map, finds
 * the row by the Chinese text and picks the column by the language. The map is built once and only
 * read afterwards, so requests on several threads can share it without a lock. An unknown text or
 * language is no error: the Chinese input comes back as it was.
 */
#include "TBCloudTexts.h"

#include <map>

namespace {

// One row of translations; the Simplified Chinese wording has no field because it is the key. Rows
// are filled by position, so the order of these members must match the order of the strings in
// each row: swapping two members would still compile and would answer in the wrong language. The
// pointers refer to string literals, which live as long as the program, so nothing here is freed.
struct Texts {
    const char* zhTW;
    const char* enUS;
    // Each row has to give all three strings. A shorter row would compile and leave this pointer
    // null, and localised() would then build a std::string from null, which is undefined
    // behaviour.
    const char* esUS;
};

// The map is a local static, built on the first call; the language guarantees a single
// initialisation even when several threads arrive together. Callers get a const reference, so a
// lookup copies no table and cannot change it.
const std::map<std::string, Texts>& table() {
    // A key has to equal the text passed to localised() byte for byte, full-width punctuation
    // included: "登录已失效，请重新登录" written with an ASCII comma would miss its row and stay Chinese in
    // each language. Reword a key and its users together. Limits such as 6-20 are part of the
    // wording, not filled in, so a new limit means editing the key and its three translations. A
    // key entered twice is kept once, without a warning.
    static const std::map<std::string, Texts> texts = {
        {"请求成功", {"請求成功", "Success", "Solicitud correcta"}},
        {"请求失败", {"請求失敗", "Request failed", "La solicitud ha fallado"}},
        {"接口不存在", {"介面不存在", "This service does not exist", "Este servicio no existe"}},
        {"服务器内部错误", {"伺服器內部錯誤", "Internal server error", "Error interno del servidor"}},
        {"参数错误", {"參數錯誤", "Invalid parameters", "Parámetros no válidos"}},
        {"参数格式错误", {"參數格式錯誤", "Invalid parameter format", "Formato de parámetros no válido"}},
        {"请先登录", {"請先登入", "Please sign in first", "Inicie sesión primero"}},
        {"登录已失效，请重新登录",
         {"登入已失效，請重新登入", "Your sign-in is no longer valid, please sign in again",
          "Su sesión ya no es válida, vuelva a iniciar sesión"}},
        {"用户登录超时", {"使用者登入逾時", "Your sign-in has timed out", "Su sesión ha caducado"}},
        {"您的账号已在其他设备登录",
         {"您的帳號已在其他裝置登入", "Your account has signed in on another device",
          "Su cuenta ha iniciado sesión en otro dispositivo"}},
        {"登录成功", {"登入成功", "Signed in successfully", "Sesión iniciada correctamente"}},
        {"退出成功", {"登出成功", "Signed out successfully", "Sesión cerrada correctamente"}},
        {"手机号格式不正确",
         {"手機號碼格式不正確", "Incorrect phone number format", "Formato de número de teléfono incorrecto"}},
        {"该手机号未注册",
         {"該手機號碼未註冊", "This phone number is not registered",
          "Este número de teléfono no está registrado"}},
        {"该手机号已绑定其他账号",
         {"該手機號碼已綁定其他帳號", "This phone number is linked to another account",
          "Este número de teléfono está vinculado a otra cuenta"}},
        {"手机号已绑定其他账号，请登录该账号解绑后重试",
         {"手機號碼已綁定其他帳號，請登入該帳號解除綁定後重試",
          "This phone number is linked to another account. Sign in to that account, unlink it and try again",
          "Este número de teléfono está vinculado a otra cuenta. Inicie sesión en esa cuenta, desvincúlelo y "
          "vuelva a intentarlo"}},
        {"验证码发送过于频繁，请稍后再试",
         {"驗證碼發送過於頻繁，請稍後再試", "Codes are requested too often, please try again later",
          "Se solicitan códigos con demasiada frecuencia, inténtelo más tarde"}},
        {"验证码错误或已过期",
         {"驗證碼錯誤或已過期", "Incorrect or expired verification code",
          "Código de verificación incorrecto o caducado"}},
        {"发送成功", {"發送成功", "Sent successfully", "Enviado correctamente"}},
        {"验证成功", {"驗證成功", "Verified successfully", "Verificado correctamente"}},
        {"请使用验证码登录",
         {"請使用驗證碼登入", "Please sign in with a verification code",
          "Inicie sesión con un código de verificación"}},
        {"密码已失效，请重新输入",
         {"密碼已失效，請重新輸入", "The password is no longer valid, please enter it again",
          "La contraseña ya no es válida, vuelva a introducirla"}},
        {"账号或密码错误",
         {"帳號或密碼錯誤", "Incorrect account or password", "Cuenta o contraseña incorrecta"}},
        {"请先验证手机号",
         {"請先驗證手機號碼", "Please verify your phone number first",
          "Verifique primero su número de teléfono"}},
        {"密码长度应为6-20位",
         {"密碼長度應為6-20位", "The password must be 6-20 characters long",
          "La contraseña debe tener entre 6 y 20 caracteres"}},
        {"密码重置成功",
         {"密碼重設成功", "Password reset successfully", "Contraseña restablecida correctamente"}},
        {"密码修改成功",
         {"密碼修改成功", "Password changed successfully", "Contraseña cambiada correctamente"}},
        {"手机号修改成功",
         {"手機號碼修改成功", "Phone number changed successfully",
          "Número de teléfono cambiado correctamente"}},
        {"修改成功", {"修改成功", "Changed successfully", "Cambiado correctamente"}},
        {"昵称长度应为1-20个字符",
         {"暱稱長度應為1-20個字元", "The nickname must be 1-20 characters long",
          "El apodo debe tener entre 1 y 20 caracteres"}},
        {"请选择图片", {"請選擇圖片", "Please choose a picture", "Elija una imagen"}},
        {"图片大小不正确", {"圖片大小不正確", "Incorrect picture size", "Tamaño de imagen incorrecto"}},
        {"上传成功", {"上傳成功", "Uploaded successfully", "Subido correctamente"}},
        {"不支持的语言", {"不支援的語言", "Unsupported language", "Idioma no admitido"}},
        {"请先绑定手机号",
         {"請先綁定手機號碼", "Please link a phone number first", "Vincule primero un número de teléfono"}},
        {"该账号已绑定其他手机号",
         {"該帳號已綁定其他手機號碼", "This account is linked to another phone number",
          "Esta cuenta está vinculada a otro número de teléfono"}},
        {"该账号已绑定其他账号",
         {"該帳號已綁定其他帳號", "This account is linked to another account",
          "Esta cuenta está vinculada a otra cuenta"}},
        {"绑定成功", {"綁定成功", "Linked successfully", "Vinculado correctamente"}},
        {"解绑成功", {"解除綁定成功", "Unlinked successfully", "Desvinculado correctamente"}},
        {"二维码无效", {"二維碼無效", "Invalid QR code", "Código QR no válido"}},
        {"二维码已过期，请刷新后重试",
         {"二維碼已過期，請重新整理後重試", "The QR code has expired, please refresh it and try again",
          "El código QR ha caducado, actualícelo y vuelva a intentarlo"}},
        {"设备已绑定", {"裝置已綁定", "The device is already bound", "El dispositivo ya está vinculado"}},
        {"设备已被其他账号绑定",
         {"裝置已被其他帳號綁定", "The device is bound to another account",
          "El dispositivo está vinculado a otra cuenta"}},
        {"设备已解绑",
         {"裝置已解除綁定", "The device has been unbound", "El dispositivo se ha desvinculado"}},
        {"设备不存在", {"裝置不存在", "The device does not exist", "El dispositivo no existe"}},
        {"设备名称长度应为1-20个字符",
         {"裝置名稱長度應為1-20個字元", "The device name must be 1-20 characters long",
          "El nombre del dispositivo debe tener entre 1 y 20 caracteres"}},
        {"设置成功", {"設定成功", "Set successfully", "Configurado correctamente"}},
        {"反馈内容长度应为1-500个字符",
         {"回饋內容長度應為1-500個字元", "Feedback must be 1-500 characters long",
          "Los comentarios deben tener entre 1 y 500 caracteres"}},
        {"提交成功", {"提交成功", "Submitted successfully", "Enviado correctamente"}},
        {"消息不存在", {"訊息不存在", "The message does not exist", "El mensaje no existe"}},
        {"删除成功", {"刪除成功", "Deleted successfully", "Eliminado correctamente"}},
        {"菜谱不存在", {"食譜不存在", "The recipe does not exist", "La receta no existe"}},
        {"收藏成功", {"收藏成功", "Added to favorites", "Añadido a favoritos"}},
        {"取消收藏成功", {"取消收藏成功", "Removed from favorites", "Eliminado de favoritos"}},
        {"其他用户正在观看直播",
         {"其他使用者正在觀看直播", "Another user is watching the live stream",
          "Otro usuario está viendo la transmisión en directo"}},
        {"其他用户正在开启直播",
         {"其他使用者正在開啟直播", "Another user is starting the live stream",
          "Otro usuario está iniciando la transmisión en directo"}},
        {"当前已是最新版本",
         {"目前已是最新版本", "Already the latest version", "Ya tiene la versión más reciente"}},
    };
    return texts;
}

} // namespace

// For "设备不存在" and "en_US" the row is found and "The device does not exist" is returned; for
// "zh_CN" the row is found too, but no branch takes it and the input is returned. The result is a
// new string that the caller owns.
std::string TBCloudTexts::localised(const std::string& chinese, const std::string& lang) {
    const auto& texts = table();
    // find() leaves the map as it is on a miss; operator[] would insert an empty row and does not
    // compile on a const map.
    const auto found = texts.find(chinese);
    // Texts made up at run time end here and pass through unchanged, whatever the language.
    if (found == texts.end())
        return chinese;
    // Language names are compared exactly, case and underscore included, so "zh-TW" or "en"
    // matches none of these branches and gets the Chinese text.
    if (lang == "zh_TW")
        return found->second.zhTW;
    if (lang == "en_US")
        return found->second.enUS;
    if (lang == "es_US")
        return found->second.esUS;
    // Reached for "zh_CN", an empty name and names not listed above. The key already is the zh_CN
    // wording, so that language needs no column.
    return chinese;
}
