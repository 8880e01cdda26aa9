#pragma once

#include "session/KONetworkBaseRequest.h"

#include <KTObservable.h>

#include <QList>
#include <QString>
#include <memory>

// One row of the personal-centre menu.
class KOMineMenus {
public:
    QString imageName;
    QString accessoryImageName;
    QString title; // already localised
    QString subtitle;
};
using KOMineMenusPtr = std::shared_ptr<KOMineMenus>;
using KOMineMenuList = QList<KOMineMenusPtr>;

enum MineRequestOption : uint { MineRequestOptionBindInfos = 0, MineRequestOptionUnbindThird = 1 };

// The index of a menu entry: the personal centre shows entry i as its section i and the
// coordinator routes by it.
enum MineMenuIndex : int {
    MineMenuIndexProfile = 0,
    MineMenuIndexDeviceShare = 1,
    MineMenuIndexMessageCenter = 2,
    MineMenuIndexSettings = 3,
    MineMenuIndexDeviceInfo = 4,
    MineMenuIndexHelp = 5,
};

// The personal centre's display model (picture, name, phone and the menu) and, made with an
// option, the request for the outside accounts linked to the user or for unlinking one. Only
// the wire fields are properties, so the display fields never travel with a request.
class KOMineModel : public KONetworkBaseRequest {
    Q_OBJECT
    Q_PROPERTY(QString id READ id WRITE setId)
    Q_PROPERTY(int third_type READ third_type WRITE setThird_type)
    Q_PROPERTY(QString user_id READ user_id WRITE setUser_id)

public:
    KOMineModel();
    explicit KOMineModel(uint option);

    // Observed by the view model: the current value on subscription, then every assignment.
    KTObservable<QString> userImage;
    KTObservable<QString> userName;
    KTObservable<QString> userPlaceholderImage;
    KTObservable<QString> userPhone;

    // Built (and translated) on the first read after construction or after setUserMenus({}).
    KOMineMenuList userMenus();
    void setUserMenus(const KOMineMenuList& menus);
    // Every change of the menu list, the current list first (built when needed).
    KTSignal<KOMineMenuList> userMenusSignal();

    QString id() const { return m_id; }
    void setId(const QString& value) { m_id = value; }
    int third_type() const { return m_third_type; }
    void setThird_type(int value) { m_third_type = value; }
    QString user_id() const { return m_user_id; }
    void setUser_id(const QString& value) { m_user_id = value; }

private:
    KTObservable<KOMineMenuList> m_menus;
    bool m_menusBuilt = false;
    QString m_id;
    int m_third_type = 0;
    QString m_user_id;
};
