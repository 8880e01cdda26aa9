#pragma once

#include "messages/KOMessageListsModel.h"

#include <KTIndexPath.h>

#include <QList>

class KTTableView;

// What the message centre and the message lists leave to their owner: removing the rows of a
// delete that the server has accepted.
class KOMessageListsControllerDelegate {
public:
    virtual ~KOMessageListsControllerDelegate() = default;
    // table shows one message per section; source is its row array; selectRows the deleted rows.
    virtual void deleteCenter(KTTableView* table, KOMessageList& source,
                              const QList<KTIndexPath>& selectRows) = 0;
};
