#pragma once

#include <QLabel>
#include <QScrollArea>

#include "messages/KOMessageListsModel.h"
#include "widgets/KOMineBaseController.h"

#include <QPointer>
#include <QWidget>

class KTLabel;
class QLabel;
class QScrollArea;

// The message in full: headline, second line, time and the content as an indented paragraph.
class KOMessageContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int ContentTop = 166; // 20 + 24 + 12 + 36 + 20 + 14 + 40
    explicit KOMessageContentView(QWidget* parent = nullptr);
    // The headline and the second line take one line each, ending in "…" when cut.
    KTLabel* titleLab() const { return m_title; }
    KTLabel* detailLab() const { return m_detail; }
    QLabel* timeLab() const { return m_time; }
    QLabel* contentLab() const { return m_content; }
    // The content as shown: the app's paragraph style over the whole text.
    void setContentText(const QString& text);
    // The height the content needs at a width.
    int contentHeight(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KTLabel* m_title;
    KTLabel* m_detail;
    QLabel* m_time;
    QLabel* m_content;
};

// Shows one message; the list page hands it the record before pushing it.
class KOMessageDetailController : public KOMineBaseController {
    Q_OBJECT
public:
    explicit KOMessageDetailController(QObject* parent = nullptr);
    ~KOMessageDetailController() override;

    KOMessageListsModelPtr messageModel() const { return m_model; }
    // May be called before the page's view loads.
    void setMessageModel(const KOMessageListsModelPtr& model);
    KOMessageContentView* tableHeader();
    QScrollArea* tableView();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void layoutHeader();
    KOMessageListsModelPtr m_model;
    QPointer<QScrollArea> m_scroll;
    QPointer<KOMessageContentView> m_header;
};
