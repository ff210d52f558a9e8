#include "browse/browse_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace browse {
namespace {

using Change = platform::FolderChange;
using Kind = Change::Kind;

Change Added(const char* name) { return {Kind::Added, QString::fromUtf8(name)}; }
Change Removed(const char* name) { return {Kind::Removed, QString::fromUtf8(name)}; }
Change Rewritten(const char* name) { return {Kind::Rewritten, QString::fromUtf8(name)}; }

struct Heard {
    std::vector<BrowseModel::ListingEdit> edits;
    QStringList rewritten;
    int selectionChanges = 0;
};

class Model : public ::testing::Test {
protected:
    void List(const QStringList& names, const QString& selected = {}) {
        model.setListing({QStringLiteral("C:\\Pics"), QStringLiteral("*.bmp;*.jpg"), names});
        model.setSelected(selected);
        heard = {};
    }
    BrowseModel model;
    Heard heard;
    Notice<BrowseModel::ListingEdit>::Subscription edits =
        model.followed.Subscribe([this](const BrowseModel::ListingEdit& edit) { heard.edits.push_back(edit); });
    Notice<QString>::Subscription rewrites =
        model.rewritten.Subscribe([this](const QString& name) { heard.rewritten.push_back(name); });
    Notice<>::Subscription selections = model.selectionChanged.Subscribe([this] { ++heard.selectionChanges; });
};

TEST_F(Model, ChangesOnDiskAreMergedInSortedOrderUnderThePattern) {
    const struct {
        const char* what;
        std::vector<Change> changes;
        QStringList names;             // after
        std::vector<int> removedRows;  // of the listing before
        std::vector<int> addedRows;    // of the listing after
        QStringList rewritten;
    } cases[] = {
        {"created", {Added("c.bmp"), Rewritten("c.bmp")}, {"a.bmp", "B.jpg", "c.bmp", "d.bmp"}, {}, {2}, {}},
        {"created, sorting without regard to case",
         {Added("b.bmp")},
         {"a.bmp", "b.bmp", "B.jpg", "d.bmp"},
         {},
         {1},
         {}},
        {"created first and last",
         {Added("z.jpg"), Added("0.bmp")},
         {"0.bmp", "a.bmp", "B.jpg", "d.bmp", "z.jpg"},
         {},
         {0, 4},
         {}},
        {"not passing the pattern",
         {Added("notes.txt"), Added(".hidden.bmp")},
         {"a.bmp", "B.jpg", "d.bmp"},
         {},
         {},
         {}},
        {"deleted", {Removed("B.jpg")}, {"a.bmp", "d.bmp"}, {1}, {}, {}},
        {"deleted, never listed", {Removed("x.bmp")}, {"a.bmp", "B.jpg", "d.bmp"}, {}, {}, {}},
        {"renamed", {Removed("a.bmp"), Added("e.bmp")}, {"B.jpg", "d.bmp", "e.bmp"}, {0}, {2}, {}},
        {"renamed over a listed file", {Removed("a.bmp"), Added("d.bmp")}, {"B.jpg", "d.bmp"}, {0}, {}, {"d.bmp"}},
        {"rewritten", {Rewritten("d.bmp"), Rewritten("d.bmp")}, {"a.bmp", "B.jpg", "d.bmp"}, {}, {}, {"d.bmp"}},
        {"written and removed within one batch",
         {Added("t.bmp"), Rewritten("t.bmp"), Removed("t.bmp")},
         {"a.bmp", "B.jpg", "d.bmp"},
         {},
         {},
         {}},
        {"removed and written again",
         {Removed("a.bmp"), Added("a.bmp")},
         {"a.bmp", "B.jpg", "d.bmp"},
         {},
         {},
         {"a.bmp"}},
        {"the host lost track", {{Kind::Lost, {}}}, {"a.bmp", "B.jpg", "d.bmp"}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        List({"a.bmp", "B.jpg", "d.bmp"});
        model.Follow(c.changes);
        EXPECT_EQ(model.listing().names, c.names) << c.what;
        const bool moved = !c.removedRows.empty() || !c.addedRows.empty();
        ASSERT_EQ(heard.edits.size(), moved ? 1U : 0U) << c.what;
        if (moved) {
            EXPECT_EQ(heard.edits[0].removed, c.removedRows) << c.what;
            EXPECT_EQ(heard.edits[0].added, c.addedRows) << c.what;
        }
        EXPECT_EQ(heard.rewritten, c.rewritten) << c.what;
    }
}

// A burst of names arriving unsorted lands in one edit whose rows are those
// of the listing after; applying it to the old list gives the new one.
TEST_F(Model, ABurstIsOneEditThatTurnsTheOldListIntoTheNew) {
    QStringList start;
    for (int i = 0; i < 1000; i += 2) start.push_back(QString("p%1.bmp").arg(i, 4, 10, QChar('0')));
    List(start);
    std::vector<Change> burst;
    for (int i = 999; i >= 1; i -= 2) burst.push_back({Kind::Added, QString("p%1.bmp").arg(i, 4, 10, QChar('0'))});
    for (int i = 0; i < 100; i += 2) burst.push_back({Kind::Removed, QString("p%1.bmp").arg(i, 4, 10, QChar('0'))});
    model.Follow(burst);
    ASSERT_EQ(heard.edits.size(), 1U);
    QStringList replayed = start;
    const auto& edit = heard.edits[0];
    for (auto row = edit.removed.rbegin(); row != edit.removed.rend(); ++row) replayed.removeAt(*row);
    for (int row : edit.added) replayed.insert(row, model.listing().names[row]);
    EXPECT_EQ(replayed, model.listing().names);
    EXPECT_EQ(model.listing().names.size(), 500 + 500 - 50);
    EXPECT_EQ(model.listing().names.first(), QStringLiteral("p0001.bmp"));
    EXPECT_FALSE(model.listing().names.contains(QStringLiteral("p0098.bmp")));
    EXPECT_TRUE(std::is_sorted(model.listing().names.begin(), model.listing().names.end()));

    // A copy arrives in several bursts, with single changes between them.
    model.Follow({Removed("p0999.bmp"), Added("a.bmp")});
    std::vector<Change> second;
    for (int i = 0; i < 100; ++i) second.push_back({Kind::Added, QString("q%1.bmp").arg(i, 4, 10, QChar('0'))});
    second.push_back(Removed("p0101.bmp"));
    model.Follow(second);
    model.Follow(second);  // heard twice: nothing more to do
    second.pop_back();
    for (auto& change : second) change.kind = Kind::Removed;
    second.push_back(Added("p1000.bmp"));
    model.Follow(second);
    const QStringList& names = model.listing().names;
    EXPECT_EQ(names.size(), 950 - 1 + 1 - 1 + 1);
    EXPECT_EQ(names.first(), QStringLiteral("a.bmp"));
    EXPECT_EQ(names.last(), QStringLiteral("p1000.bmp"));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(Model, TheSelectedEntryDeletedIsSelectedNoLongerAndARewriteKeepsIt) {
    List({"a.bmp", "b.bmp"}, "b.bmp");
    model.Follow({Rewritten("b.bmp")});
    EXPECT_EQ(model.selected(), "b.bmp");
    EXPECT_EQ(heard.selectionChanges, 0);
    model.Follow({Removed("a.bmp")});
    EXPECT_EQ(model.selected(), "b.bmp");
    model.Follow({Removed("b.bmp")});
    EXPECT_EQ(model.selected(), "");
    EXPECT_EQ(heard.selectionChanges, 1);
}

TEST_F(Model, ARelistMergesTheDifferenceAsChangesDo) {
    List({"a.bmp", "c.bmp", "e.bmp"}, "c.bmp");
    model.Relist({"b.bmp", "C.bmp", "e.bmp", "f.bmp"});
    EXPECT_EQ(model.listing().names, QStringList({"b.bmp", "C.bmp", "e.bmp", "f.bmp"}));
    ASSERT_EQ(heard.edits.size(), 1U);
    EXPECT_EQ(heard.edits[0].removed, std::vector<int>({0, 1}));
    EXPECT_EQ(heard.edits[0].added, std::vector<int>({0, 1, 3}));
    EXPECT_EQ(model.selected(), "");
}

TEST(Notice, EveryListenerHearsUntilItsSubscriptionGoes) {
    Notice<int> notice;
    std::vector<int> first, second;
    auto one = notice.Subscribe([&](int value) { first.push_back(value); });
    {
        auto two = notice.Subscribe([&](int value) { second.push_back(value); });
        notice.Notify(1);
    }
    notice.Notify(2);
    Notice<int>::Subscription moved = std::move(one);
    notice.Notify(3);
    moved.Leave();
    notice.Notify(4);
    EXPECT_EQ(first, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(second, std::vector<int>({1}));
}

// A listener that drops another one while the word goes round spares it the word.
TEST(Notice, AListenerLeavingDuringANoticeIsNotCalledAfterwards) {
    Notice<> notice;
    Notice<>::Subscription second;
    int heardBySecond = 0;
    auto first = notice.Subscribe([&] { second.Leave(); });
    second = notice.Subscribe([&] { ++heardBySecond; });
    notice.Notify();
    EXPECT_EQ(heardBySecond, 0);
}

TEST(ShowPhase, FollowsStartPauseResumeAndEnd) {
    BrowseModel model;
    std::vector<BrowseModel::ShowPhase> phases;
    auto heard = model.showChanged.Subscribe([&] { phases.push_back(model.showPhase()); });
    QStringList slides;
    auto shown = model.slideShown.Subscribe([&](const QString& path) { slides.push_back(path); });
    model.ShowPaused();  // no show: nothing to pause
    model.ShowStarted();
    model.SlideShown("C:\\Pics\\a.bmp");
    model.ShowPaused();
    model.ShowPaused();
    model.ShowResumed();
    model.ShowEnded();
    model.ShowEnded();
    using P = BrowseModel::ShowPhase;
    EXPECT_EQ(phases, std::vector<P>({P::Running, P::Paused, P::Running, P::None}));
    EXPECT_EQ(slides, QStringList({"C:\\Pics\\a.bmp"}));
    EXPECT_EQ(model.slide(), "");
}

}  // namespace
}  // namespace browse
