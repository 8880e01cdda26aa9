#pragma once

#include "KTButton.h"

class KTDisplayLink;

// The submit button of the account pages: while loading it shows a spinning image instead of
// its title and ignores taps; once loaded it shows a tick.
class KOLoadingButton : public KTButton {
    Q_OBJECT
public:
    explicit KOLoadingButton(QWidget* parent = nullptr);

    QString titleLabelString() const { return m_titleLabelString; }
    void setTitleLabelString(const QString& s) { m_titleLabelString = s; }
    QPixmap imageViewImage() const { return m_imageViewImage; }
    void setImageViewImage(const QPixmap& p) { m_imageViewImage = p; }

    void startLoading();
    void loadCompleted();

    // True while the spinner turns ("btnAnimation").
    bool isSpinning() const;
    bool isUserInteractionEnabled() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    bool hitButton(const QPoint& pos) const override;

private:
    void setUserInteractionEnabled(bool enabled);

    QString m_titleLabelString;
    QPixmap m_imageViewImage;
    KTDisplayLink* m_spin;
    qint64 m_spinStart = 0;
};
