#pragma once

#include <QImage>
#include <QString>
#include <memory>

class KOCardModalTranstionAnimator;
class KOCardPresentTranstionAnimating;

// What the recipe lists tell the recipe page they open (made by name, "KOMenuDetailController"):
// the recipe they showed and the card it grows out of.
class KOMenuDetailPage {
public:
    virtual ~KOMenuDetailPage() = default;

    virtual void setTitleStr(const QString& v) = 0;
    virtual void setCookId(const QString& v) = 0;
    virtual void setDeviceId(const QString& v) = 0;
    virtual void setCookTime(const QString& v) = 0;
    virtual void setPrepareTime(const QString& v) = 0;
    virtual void setTotalTime(const QString& v) = 0;
    virtual void setFoodWeight(const QString& v) = 0;
    virtual void setFavorite(bool v) = 0;
    virtual void setHeaderImage(const QImage& image) = 0;
    virtual void setPresentAnimator(const std::shared_ptr<KOCardModalTranstionAnimator>& animator) = 0;
    // The page as the card transition's dismissing end.
    virtual KOCardPresentTranstionAnimating* cardTransitionSource() = 0;
};
