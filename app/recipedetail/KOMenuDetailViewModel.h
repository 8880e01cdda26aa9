#pragma once

#include "recipedetail/KOMenuDetailModel.h"
#include "recipes/KOMenuViewModel.h"

#include <KTCommand.h>

#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

enum MenuDetailCellType : uint {
    MenuDetailCellTypeSetting = 0,
    MenuDetailCellTypeIngredient = 1,
    MenuDetailCellTypeTools = 2,
    MenuDetailCellTypeCookStep = 3,
    MenuDetailCellTypeText = 4,
    MenuDetailCellTypeNoData = 5,
};

// One table row of the detail page. Setting rows add their values and choice, ingredient rows
// their left column (note).
struct KOMenuDetailItemViewModel {
    MenuDetailCellType cellType = MenuDetailCellTypeText;
    QString title;
    QString subTitle;
    QString content;
    QString image;
    bool accessory = false;
    // Setting rows.
    QStringList settings;
    int selectSettingsIndex = 0;
    int row = 0;
    QString unit;
    // Ingredient rows.
    QString note;
    QString status;
};

// The programme the current weight / doneness choice picks: its position in the detail's
// control_steps and its options. matched is false when no programme fits the choice (or, with
// nothing chosen, none has a usable step list); there is then nothing to start.
struct KOMenuProgrammeChoice {
    bool matched = false;
    qint32 index = 0;
    QString menuCodeID;
    std::optional<KOMenuOptsModel> opts;
};

struct KOMenuDetailSectionViewModel {
    QString title;
    QString subTitle;
    QList<KOMenuDetailItemViewModel> items;
    bool hideSp = false;
};

// Loads one recipe's detail and turns it into the page's header values, table sections, the
// weight / doneness choice and the options and position of the programme that matches it.
class KOMenuDetailViewModel : public QObject {
    Q_OBJECT
public:
    // The detail loads go through sender (the shared HTTP module when null).
    explicit KOMenuDetailViewModel(KORequestSender* sender = nullptr);
    ~KOMenuDetailViewModel() override;

    QString name, cookTime, prepare_time, total_time, food_weight, headerImg;
    QString isFavorite() const { return m_isFavorite; }
    void setIsFavorite(const QString& value);
    bool favoriteOn() const { return m_isFavorite.toLongLong() != 0; }
    void setHeader(const QString& name, const QString& cookTime);

    std::shared_ptr<KOMenuDetailModel> detailModel() const { return m_detail; }
    const QList<KOMenuDetailSectionViewModel>& sections() const { return m_sections; }
    QString weight() const { return m_weight; }
    QString fireGradeLable() const { return m_fireGradeLable; }
    qint32 preferenceIndex() const { return m_preferenceIndex; }
    QString cookParamsIndex() const { return m_cookParamsIndex; }

    // Options of the programme matching the choice; recomputes preferenceIndex on every read
    // (a choice that matches nothing leaves the index where it was).
    std::optional<KOMenuOptsModel> optsModel();
    // The programme of the current choice in one step: a start reads its position and options
    // from here, never from a preferenceIndex that an earlier read left behind.
    KOMenuProgrammeChoice resolveProgramme();
    // The cooking time, in seconds, that the header shows: the recipe's own until a weight or
    // doneness is picked, from then on the time of the programme that choice starts (the recipe's
    // own again where the choice matches no programme with a time of its own).
    qint64 shownCookSeconds() const;

    // Input {"id": recipe id}; one value, the whole answer, on success.
    KTCommand<QVariantMap, QJsonObject>& recipepackageCommand() { return *m_command; }

    void createSectionsWithDetailModel(const std::shared_ptr<KOMenuDetailModel>& detail);
    // Applies a value picked in the setting row at (section, item).
    void pickerSettingItem(int section, int item, int index);

    // The settings summary ("500 g 5 成熟 ") of the current choice.
    QString selectedSettingsText() const;

    static void addCollectionWithGoodId(const QString& cookId, const QString& deviceId,
                                        KOMenuViewModel::Callback callback) {
        KOMenuViewModel::addCollectionWithGoodId(cookId, deviceId, std::move(callback));
    }
    static void deleteCollectionWithGoodsIdList(const QStringList& ids, const QString& deviceId,
                                                KOMenuViewModel::Callback callback) {
        KOMenuViewModel::deleteCollectionWithGoodsIdList(ids, deviceId, std::move(callback));
    }

signals:
    void headerChanged();
    void favoriteChanged();
    void sectionsChanged();
    // A weight or doneness was picked: the programme to start may have changed.
    void choiceChanged();

private:
    void applyResponse(const KPNetworkResponse& response, const KTCommandSink<QJsonObject>& sink);
    // The programme the current choice picks, changing nothing.
    KOMenuProgrammeChoice matchProgramme() const;

    QString m_isFavorite;
    std::shared_ptr<KOMenuDetailModel> m_detail;
    QList<KOMenuDetailSectionViewModel> m_sections;
    QString m_weight;
    QString m_fireGradeLable;
    qint32 m_preferenceIndex = 0;
    QString m_cookParamsIndex;
    // Whether a weight or doneness has been picked since the detail arrived.
    bool m_choicePicked = false;
    std::unique_ptr<KTCommand<QVariantMap, QJsonObject>> m_command;
};
