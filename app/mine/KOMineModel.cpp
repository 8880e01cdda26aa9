/*
 * Prepares either a request about linked accounts or the menu list of the personal centre. The
 * option constructor sets up the request's address and method. The menu is built lazily: userMenus
 * fills it once, and m_menusBuilt remembers that until an empty list is assigned.
 */
#include "mine/KOMineModel.h"

#include "session/KRVUrlCode.h"

#include <KTLocalization.h>

KOMineModel::KOMineModel() = default;

KOMineModel::KOMineModel(uint option) {
    switch (option) {
    case MineRequestOptionBindInfos:
        setRequestURL(KRVUrlCode::m_users_third_bind_infos());
        setRequestMethod(RequestMethodGet);
        break;
    case MineRequestOptionUnbindThird:
        setRequestURL(KRVUrlCode::m_users_third_unbind_third());
        setRequestMethod(RequestMethodDelete);
        break;
    // An unknown option sets neither address nor method here.
    default:
        break;
    }
    setRequestContenType(RequestContentTypeJson);
    setRequestSerializer(RequestSerializerTypeJson);
}

KOMineMenuList KOMineModel::userMenus() {
    if (!m_menusBuilt) {
        // The two lists run in parallel and must keep equal length. Entry 0 is blank because it
        // stands for the profile header, which keeps the other positions equal to their
        // MineMenuIndex.
        const QStringList titles{QString(),
                                 KOLocalized(QStringLiteral("共享设备")),
                                 KOLocalized(QStringLiteral("消息中心")),
                                 KOLocalized(QStringLiteral("设置")),
                                 KOLocalized(QStringLiteral("设备信息")),
                                 KOLocalized(QStringLiteral("帮助与反馈"))};
        const QStringList images{QString(),
                                 QStringLiteral("mine_icon_device_share"),
                                 QStringLiteral("mine_icon_message"),
                                 QStringLiteral("mine_icon_setting"),
                                 QStringLiteral("mine_icon_device_list"),
                                 QStringLiteral("mine_icon_help")};
        KOMineMenuList menus;
        for (int i = 0; i < titles.size(); ++i) {
            auto menu = std::make_shared<KOMineMenus>();
            menu->title = titles.at(i);
            menu->imageName = images.at(i);
            menu->accessoryImageName = QStringLiteral("mine_btn_arrow_gray");
            menus.append(menu);
        }
        // Raised before the assignment, so an observer that calls userMenus() while being notified
        // does not start a second build.
        m_menusBuilt = true;
        m_menus.set(menus);
    }
    return m_menus.value();
}

void KOMineModel::setUserMenus(const KOMineMenuList& menus) {
    // An empty list stands for "none": the next read builds the menu again.
    m_menusBuilt = !menus.isEmpty();
    // Subscribers receive the empty list as such; the rebuilt entries reach them only when
    // userMenus() is next called.
    m_menus.set(menus);
}

KTSignal<KOMineMenuList> KOMineModel::userMenusSignal() {
    // Called for its side effect: a subscriber then starts with the built list instead of an empty
    // one.
    userMenus();
    return m_menus.signal();
}
