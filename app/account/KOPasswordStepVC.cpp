/*
 * Hosts the one-field password form. A press of its button stores the typed text and only then
 * calls the subclass's viewsDataRequest(), which can read it back through pwd(). On load,
 * initSignals() runs before the form takes the focus, so the subclass follows its command before a
 * request can start.
 */
#include "account/KOPasswordStepVC.h"

#include "account/KOAccountFlow.h"

#include <algorithm>

KOPasswordStepVC::KOPasswordStepVC(QObject* parent) : KOBaseViewController(parent) {
    setPrefersNavigationBarHidden(true);
}

// Built on first use, not in the constructor: formType() is pure virtual here and could not reach
// the subclass from there.
KOOperatePhonePwdView* KOPasswordStepVC::operatePhoneView() {
    if (m_operatePhoneView)
        return m_operatePhoneView;
    m_operatePhoneView = new KOOperatePhonePwdView(view());
    m_operatePhoneView->setOperateType(formType());
    QPointer<KOPasswordStepVC> weak(this);
    m_operatePhoneView->operateBtnActionBlock = [weak](const QString& text) {
        if (!weak)
            return;
        KOAccountFlow::endEditing();
        weak->m_pwd = text;
        weak->viewsDataRequest();
    };
    return m_operatePhoneView;
}

void KOPasswordStepVC::viewDidLoad() {
    KOAccountFlow::prepareFormPage(this);
    initSignals();
    setInitialFocus(operatePhoneView()->mobileTextFl());
    viewDidLayoutSubviews();
}

void KOPasswordStepVC::viewDidLayoutSubviews() {
    if (!m_operatePhoneView)
        return;
    // 252 points, or more where a translated title takes a second line.
    const int w = view()->width();
    m_operatePhoneView->setGeometry(0, KOAccountFlow::statusBarHeight() + 79, w,
                                    std::max(252, m_operatePhoneView->contentHeightForWidth(w)));
}
