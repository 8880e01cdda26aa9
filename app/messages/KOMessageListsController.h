#pragma once

#include "widgets/KOChooseView.h"
#include "widgets/KORefreshAutoNormalFooter.h"
#include "widgets/KORefreshNormalHeader.h"

#include "messages/KOMessageListsControllerDelegate.h"
#include "messages/KOMessageListsViewModel.h"
#include "widgets/KOMineBaseController.h"

#include <KTDisposable.h>
#include <KTTableView.h>
#include <KTWeakDelegate.h>

#include <QPointer>
#include <QSet>
#include <memory>

class KOChooseView;
class KORefreshNormalHeader;
class KORefreshAutoNormalFooter;
class KORequestSender;

// The kind a message list is titled for; the query itself carries no kind.
enum MessageType : uint { MessageTypeDevice = 0, MessageTypeSystem = 1 };

// The messages of one kind as white cards, ten at a time with pull-to-refresh and load-more.
// A tap opens the message (and reports it read); a swipe deletes one; the edit mode selects
// several for one delete.
class KOMessageListsController : public KOMineBaseController,
                                 public KTTableViewDataSource,
                                 public KTTableViewDelegate {
    Q_OBJECT
public:
    static constexpr int ServerCodeNoMoreData = 90008;

    // sender: where the list's requests go (the shared HTTP module when null).
    explicit KOMessageListsController(KORequestSender* sender = nullptr, QObject* parent = nullptr);
    ~KOMessageListsController() override;

    uint messageType() const { return m_messageType; }
    void setMessageType(uint type) { m_messageType = type; }
    KOMessageListsControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KOMessageListsControllerDelegate* delegate) { m_delegate.set(delegate); }

    KTTableView* tableView() const { return m_tableView; }
    KOChooseView* chooseView() const { return m_chooseView; }
    KORefreshNormalHeader* refreshHeader() const { return m_header; }
    KORefreshAutoNormalFooter* refreshFooter() const { return m_footer; }
    KOMessageListsViewModel* viewModel();
    bool isChooseAllSelected() const;

    void collectListRequestWithFirstLoad(bool firstLoad);
    // Asks the next page when the rows end above the list's foot, the server holds more and the
    // last load brought new rows (or rows were deleted since).
    void loadMoreIfShort();
    void messageListDeleteRequestWithIndexPaths(const QList<KTIndexPath>& indexPaths);
    void toggleEditing(bool editing);
    void toggleTableViewCellAllSelected(bool selected);
    void updateChooseViewStatus();
    void showDeleteConfirmation();
    // The title the delete confirmation shows now.
    QString deleteConfirmationTitle() const;
    // A first load that failed: the list comes into view with the failure and a way to retry.
    void showLoadFailure(const QString& message);
    bool isShowingLoadFailure() const { return m_loadFailed; }
    // Whether the last load found nothing more on the server.
    bool isShowingEverything() const { return m_noMoreData; }

    int numberOfSections(KTTableView*) override;
    int numberOfRows(KTTableView*, int) override { return 1; }
    KTTableViewCell* cellForRow(KTTableView* table, const KTIndexPath& indexPath) override;
    bool canEditRow(KTTableView*, const KTIndexPath&) override { return true; }
    double heightForRow(KTTableView*, const KTIndexPath&) override;
    double heightForHeader(KTTableView*, int section) override { return section == 0 ? 20 : 16; }
    double heightForFooter(KTTableView*, int) override { return 0.01; }
    void didSelectRow(KTTableView* table, const KTIndexPath& indexPath) override;
    void didDeselectRow(KTTableView* table, const KTIndexPath& indexPath) override;
    QWidget* trailingSwipeActionsView(KTTableView* table, const KTIndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutForEditing(bool animated);
    void placeEditButton();
    void reloadKeepingChoices();
    // Whether the keyboard's focus is on the bar's delete button now.
    bool deleteHasKeyboardFocus() const;
    // Gives the row at section (else the last row) the focus, scrolled into sight; none while
    // the list is empty.
    void focusRowNear(int section);
    // The list's empty text, footer and edit button for a list that is (or is not) empty now.
    void showEmptyState(bool empty);
    uint m_messageType = MessageTypeDevice;
    KORequestSender* m_sender = nullptr;
    KTWeakDelegate<KOMessageListsControllerDelegate> m_delegate;
    QPointer<KTTableView> m_tableView;
    QPointer<KOChooseView> m_chooseView;
    QPointer<KORefreshNormalHeader> m_header;
    QPointer<KORefreshAutoNormalFooter> m_footer;
    std::unique_ptr<KOMessageListsViewModel> m_viewModel;
    KTDisposeBag m_bag;
    // The messages chosen in the edit mode, by id.
    QSet<QString> m_chosenMessageIds;
    bool m_editing = false;
    bool m_loadFailed = false;
    bool m_noMoreData = false;
    // The last page ended the list at the most rows it keeps while the server holds more.
    bool m_endedByCap = false;
    // Whether the load running (or last run) is a first load.
    bool m_loadingFirst = false;
    // Whether a short list may ask the next page by itself: a load that brought no new row of
    // this list's kind says the server will not fill it, and further pages are left to the user.
    bool m_askWhenShort = true;
};
