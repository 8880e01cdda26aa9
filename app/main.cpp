#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "KTAppLifecycle.h"
#include "KTLocalization.h"
#include "KTPhoneProfile.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KorvelOvenApp"));
    QApplication::setOrganizationName(QStringLiteral("Korvel"));

    const KTPhoneProfile& phone = KTPhoneProfile::current();
    QWidget window;
    window.setWindowTitle(KOLocalized(QStringLiteral("烤箱")));
    window.setFixedSize(phone.size());
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(KOLocalized(QStringLiteral("烤箱")), &window);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    KTAppLifecycle::shared().watchWindow(&window);
    window.show();
    return QApplication::exec();
}
