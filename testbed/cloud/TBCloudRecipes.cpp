/*
 * Builds the recipe book from a fixed table and answers lookups over it. seeds() holds the raw
 * rows in Chinese; package() turns one row into the full JSON the app reads, translating its texts
 * and working out one programme per weight and doneness through stepList(). all() does this once
 * per served language and keeps the result, so later calls return the same book. listItem() and
 * nameMatches() work on what all() gave and keep no state.
 */
#include "TBCloudRecipes.h"

#include "TBCloudTexts.h"

#include <QString>

#include <map>
#include <mutex>
#include <vector>

using json = nlohmann::json;

namespace {

// One recipe before translation. package() hands its Chinese texts to TBCloudTexts::localised(),
// so a wording changed here has to be matched by the translations. The plain numbers partly reach
// the app as texts; package() converts those.
struct Seed {
    const char* id;
    const char* name;
    const char* picture; // file under static/recipes
    int prepare;         // seconds
    int ovenTemp;
    int cookTime; // seconds, for the first programme
    int cookMode; // the oven's cooking mode of the programme's step
    bool preheat;
    bool probe;
    int probeTemp;
    // Lightest first: package() adds ten minutes for each step along this list.
    std::vector<std::string> weights;                        // grams; empty: no weight setting
    std::vector<std::pair<std::string, std::string>> grades; // doneness value, its sort key
    std::vector<std::pair<std::string, std::string>> food;   // note, title
    std::vector<std::string> tools;
    std::vector<std::string> steps;
    int servings;
};

// Built on the first call and shared from then on; C++ runs the initialisation of a local static
// once even with several threads. The order here is the order of the app's list. The ids are
// stored with the favourites, so an id given to another recipe would carry old favourites over to
// it.
const std::vector<Seed>& seeds() {
    static const std::vector<Seed> list = {
        {"10001",
         "蜜汁烤鸡翅",
         "wings.svg",
         900,
         200,
         1200,
         1,
         true,
         false,
         0,
         {"300", "500", "800"},
         {{"3", "2"}, {"5", "1"}},
         {{"鸡翅中", "500g"}, {"蜂蜜", "2勺"}, {"生抽", "1勺"}, {"蒜末", "适量"}},
         {"烤盘", "锡纸"},
         {"鸡翅洗净，两面划两刀。", "加入蜂蜜、生抽和蒜末腌制30分钟。", "烤盘铺锡纸，鸡翅平铺。",
          "放入烤箱，开始烹饪，中途翻面刷蜂蜜。"},
         2},
        {"10002",
         "香煎牛排",
         "steak.svg",
         600,
         230,
         900,
         2,
         true,
         true,
         55,
         {},
         {{"3", "1"}, {"5", "2"}, {"7", "3"}},
         {{"牛排", "1块"}, {"黄油", "10g"}, {"黑胡椒", "少许"}},
         {"烤架"},
         {"牛排室温回温，撒盐和黑胡椒。", "插入食物探针。", "放入烤箱，开始烹饪。"},
         1},
        {"10003",
         "烤红薯",
         "potato.svg",
         300,
         220,
         2700,
         1,
         false,
         false,
         0,
         {"500", "1000"},
         {},
         {{"红薯", "2个"}},
         {"烤盘"},
         {"红薯洗净擦干。", "放入烤箱，开始烹饪。"},
         2},
        {"10004",
         "葡式蛋挞",
         "tart.svg",
         1200,
         210,
         1500,
         1,
         true,
         false,
         0,
         {},
         {},
         {{"蛋挞皮", "9个"}, {"淡奶油", "100g"}, {"牛奶", "80g"}, {"蛋黄", "2个"}, {"细砂糖", "25g"}},
         {"烤盘"},
         {"牛奶加糖加热至糖化。", "加入淡奶油和蛋黄拌匀，过筛。", "倒入蛋挞皮七分满。", "预热后放入烤箱。"},
         3},
        {"10005",
         "戚风蛋糕",
         "cake.svg",
         1800,
         150,
         3000,
         1,
         true,
         false,
         0,
         {},
         {},
         {{"鸡蛋", "5个"}, {"低筋面粉", "85g"}, {"细砂糖", "60g"}, {"玉米油", "40g"}},
         {"6寸模具", "打蛋器"},
         {"蛋黄糊与面粉拌匀。", "蛋白打发至硬性发泡。", "混合后倒入模具。", "预热后放入烤箱。"},
         4},
        {"10006",
         "全麦面包",
         "bread.svg",
         5400,
         180,
         2100,
         1,
         true,
         false,
         0,
         {},
         {},
         {{"全麦面粉", "300g"}, {"酵母", "3g"}, {"水", "190g"}},
         {"吐司模具"},
         {"揉面至出膜。", "发酵至两倍大。", "整形后二次发酵。", "预热后放入烤箱。"},
         4},
        {"10007",
         "烤时蔬",
         "veg.svg",
         600,
         200,
         1200,
         3,
         false,
         false,
         0,
         {"300", "600"},
         {},
         {{"西兰花", "1颗"}, {"胡萝卜", "1根"}, {"橄榄油", "适量"}},
         {"烤盘"},
         {"蔬菜切块，拌橄榄油和盐。", "放入烤箱，开始烹饪。"},
         2},
        {"10008",
         "意式披萨",
         "pizza.svg",
         2400,
         250,
         780,
         1,
         true,
         false,
         0,
         {},
         {},
         {{"披萨饼底", "1张"}, {"马苏里拉芝士", "150g"}, {"番茄酱", "3勺"}},
         {"披萨盘"},
         {"饼底抹番茄酱。", "铺配料和芝士。", "预热后放入烤箱。"},
         2},
        {"10009",
         "黄油曲奇",
         "cookie.svg",
         1500,
         170,
         1080,
         1,
         true,
         false,
         0,
         {},
         {},
         {{"黄油", "100g"}, {"低筋面粉", "130g"}, {"糖粉", "40g"}},
         {"烤盘", "裱花袋"},
         {"黄油软化打发。", "加入面粉拌匀。", "挤在烤盘上。", "预热后放入烤箱。"},
         4},
        {"10010",
         "烤三文鱼",
         "salmon.svg",
         600,
         200,
         900,
         1,
         true,
         true,
         50,
         {},
         {{"3", "1"}, {"5", "2"}},
         {{"三文鱼", "300g"}, {"柠檬", "半个"}},
         {"烤盘"},
         {"三文鱼抹盐和柠檬汁。", "插入食物探针。", "放入烤箱，开始烹饪。"},
         2},
        {"10011",
         "蒜香烤排骨",
         "ribs.svg",
         1800,
         200,
         2400,
         1,
         false,
         false,
         0,
         {"500", "1000"},
         {},
         {{"猪肋排", "500g"}, {"蒜", "1头"}},
         {"烤盘", "锡纸"},
         {"排骨腌制2小时。", "包锡纸放入烤箱。"},
         3},
        {"10012",
         "黄油烤玉米",
         "corn.svg",
         300,
         210,
         1500,
         3,
         false,
         false,
         0,
         {},
         {},
         {{"玉米", "2根"}, {"黄油", "15g"}},
         {"烤架"},
         {"玉米刷黄油。", "放入烤箱，开始烹饪。"},
         2},
    };
    return list;
}

// The programme's single step, in the array form the programmes carry. ovenTemp is repeated as
// preHeatTemp when the recipe preheats, otherwise 0 stands there: the wings give 200 for both, the
// sweet potato 0 and 220.
json stepList(const Seed& s, int cookTime) {
    json opts = {{"cookTime", cookTime},     {"preHeatEnable", s.preheat},
                 {"probeEnable", s.probe},   {"preHeatTemp", s.preheat ? s.ovenTemp : 0},
                 {"probeTemp", s.probeTemp}, {"ovenTemp", s.ovenTemp},
                 {"cookMode", s.cookMode},   {"cookLevel", 0},
                 {"hotWindEnable", true},    {"rotateEnable", false},
                 {"canGoOn", true},          {"goOnTime", 300}};
    return json::array({{{"position", 1}, {"opts", opts}}});
}

// The result depends only on the row and the language. Addresses keep the "{server}" marker,
// because the book is kept while the server's address is filled in for each answer. Numbers such
// as cook_time leave as texts, unlike those inside a step's opts.
json package(const Seed& s, const std::string& lang) {
    const auto tr = [&lang](const std::string& chinese) { return TBCloudTexts::localised(chinese, lang); };
    const std::string name = tr(s.name);
    std::string description = tr("%s，简单易做。");
    // Each translation of this sentence has to hold "%s": without it find() gives npos and
    // replace() throws.
    description.replace(description.find("%s"), 2, name);
    json settings = json::array();
    if (!s.weights.empty()) {
        json values = json::array();
        for (const auto& w : s.weights)
            values.push_back({{"value", w}, {"unit", "g"}});
        settings.push_back({{"fieldName", "weight"}, {"paramName", tr("食材重量")}, {"value", values}});
    }
    if (!s.grades.empty()) {
        json values = json::array();
        for (const auto& g : s.grades)
            values.push_back({{"value", g.first}, {"unit", tr("成熟")}});
        settings.push_back({{"fieldName", "fireGrade"}, {"paramName", tr("熟度")}, {"value", values}});
    }
    // One programme per weight and doneness combination; heavier food cooks longer.
    json programmes = json::array();
    // An empty weight or doneness stands in for a missing setting, so that the loops below still
    // run once and a recipe with neither, such as the bread, gets one programme.
    const std::vector<std::string> weights = s.weights.empty() ? std::vector<std::string>{""} : s.weights;
    std::vector<std::pair<std::string, std::string>> grades = s.grades;
    if (grades.empty())
        grades.push_back({"", ""});
    int number = 1;
    for (size_t wi = 0; wi < weights.size(); ++wi) {
        for (size_t gi = 0; gi < grades.size(); ++gi) {
            // Ten minutes more per weight step and two per doneness step. The wings' last
            // programme, 800 g at the second doneness, gets 1200 + 2 * 600 + 1 * 120 = 2520
            // seconds and the id "10001-6".
            const int cookTime = s.cookTime + static_cast<int>(wi) * 600 + static_cast<int>(gi) * 120;
            const std::string steps = stepList(s, cookTime).dump();
            programmes.push_back(
                {{"id", std::string(s.id) + "-" + std::to_string(number++)},
                 {"weight", weights[wi]},
                 {"weightUnit", weights[wi].empty() ? "" : "g"},
                 {"fireGrade", grades[gi].first},
                 {"fireGradeSort", grades[gi].second},
                 {"fireGradeLable", grades[gi].first.empty() ? "" : grades[gi].first + tr("成熟")},
                 {"hasProbe", s.probe ? "1" : "0"},
                 {"cookId", s.id},
                 {"code", steps},
                 {"control_step", steps}});
        }
    }
    json food = json::array();
    for (const auto& f : s.food)
        food.push_back({{"note", tr(f.first)}, {"title", tr(f.second)}, {"status", "1"}});
    json tools = json::array();
    for (const auto& t : s.tools)
        tools.push_back({{"name", tr(t)}, {"imageURL", ""}, {"address", ""}});
    json steps = json::array();
    int position = 1;
    for (const auto& text : s.steps)
        steps.push_back({{"position", position++},
                         {"content", tr(text)},
                         {"image", std::string("{server}/static/recipes/") + s.picture},
                         {"thumb", ""}});
    return {{"id", s.id},
            {"name", name},
            {"lang", TBCloudTexts::served(lang)},
            {"app_pic_url", std::string("{server}/static/recipes/") + s.picture},
            {"cook_time", std::to_string(s.cookTime)},
            {"prepare_time", std::to_string(s.prepare)},
            // The whole time in the oven, which the list's card shows as the cooking time: the same
            // as the recipe page's cooking time before a programme is picked.
            {"total_time", std::to_string(s.cookTime)},
            {"food_weight", std::to_string(s.servings)},
            {"description", description},
            {"cook_before_hint", ""},
            {"cook_finish_hint", tr("小心烫手")},
            {"containerHints", ""},
            {"setings", settings},
            {"control_steps", programmes},
            {"cook_step", steps},
            {"food_material", food},
            {"container_info", tools}};
}

} // namespace

namespace TBCloudRecipes {

// The reference returned outlives the lock: entries are never removed or changed, and inserting
// into a std::map leaves the existing ones where they are. The lock covers the building too, so
// two first requests in one language make one book.
const json& all(const std::string& lang) {
    static std::mutex mutex;
    static std::map<std::string, json> books;
    // The served code is the key, so languages the cloud does not serve share the Chinese book
    // instead of each building its own.
    const std::string served = TBCloudTexts::served(lang);
    std::lock_guard lock(mutex);
    auto found = books.find(served);
    if (found == books.end()) {
        json out = json::array();
        for (const Seed& s : seeds())
            out.push_back(package(s, served));
        found = books.emplace(served, std::move(out)).first;
    }
    return found->second;
}

// p must be a package from all(): reading a missing key of a const json is undefined, so a key
// named here has to be set in package() as well.
json listItem(const json& p) {
    json item;
    for (const char* k :
         {"id", "name", "app_pic_url", "total_time", "prepare_time", "cook_time", "food_weight"})
        item[k] = p[k];
    item["subtitle"] = p["description"];
    return item;
}

// A name as a search compares it: accents taken off (the decomposed form without its marks) and
// case folded, so "salmon" finds "Salmón" and "wings" finds "Wings".
static QString searchForm(const std::string& text) {
    // "ó" becomes "o" and a separate accent, which the loop drops. The compatibility form also
    // folds variants such as full-width letters, so "Ａ" and "A" both end as "a".
    const QString decomposed = QString::fromStdString(text).normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar ch : decomposed)
        if (ch.category() != QChar::Mark_NonSpacing)
            bare.append(ch);
    return bare.toCaseFolded();
}

// Both sides go through searchForm(), as folding one alone would miss matches. A search made of
// nothing but accents becomes empty there and so matches every name.
bool nameMatches(const std::string& name, const std::string& search) {
    return search.empty() || searchForm(name).contains(searchForm(search));
}

} // namespace TBCloudRecipes
