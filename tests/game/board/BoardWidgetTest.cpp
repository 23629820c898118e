/*
 * Tests for the board widget, driven through a real WidgetManager. The board is built with
 * injected services: a controls factory that hands back a recording fake, and a profile reader
 * that returns fixed numbers. Listener calls are gathered as text by an event log. The tests cover
 * how mouse input maps to cells in every rotation, hover and drag reports, fading in and out,
 * animated and instant quarter turns, the mode arrow, the score plate and shaking. Each test
 * starts from a fresh grid, and the grid is deleted again after each test.
 */
#include "game/board/Board.h"
#include "game/board/Grid.h"

#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Zorva;

namespace {

// A quarter turn in radians; the board's mAngle is expected to equal a whole number of these after
// any turn.
constexpr float kQuarter = 1.5707963f;

// Every listener call as a line of text.
class BoardEventLog : public BoardListener {
public:
    std::vector<std::string> events;
    std::vector<float> angles;
    int transforms = 0;

    void OnBoardRotateStart(bool animated) override { Add("start " + Flag(animated)); }
    void OnBoardRotateDone(bool animated) override { Add("done " + Flag(animated)); }
    // Only the angle is kept; the second value is ignored.
    void OnBoardTransform(float angle, float) override
    {
        ++transforms;
        angles.push_back(angle);
    }
    void OnMouseEnterBoard() override { Add("enter board"); }
    void OnMouseLeaveBoard() override { Add("leave board"); }
    void OnMouseEnterCell(int column, int row) override { Add("enter " + Cell(column, row)); }
    void OnMouseLeaveCell(int column, int row) override { Add("leave " + Cell(column, row)); }
    void OnMouseDownCell(int column, int row, int button) override
    {
        Add("down " + Cell(column, row) + " " + std::to_string(button));
    }
    void OnMouseDragCell(int fromColumn, int fromRow, int column, int row) override
    {
        Add("drag " + Cell(fromColumn, fromRow) + " " + Cell(column, row));
    }
    void OnMouseUpCell(int column, int row) override { Add("up " + Cell(column, row)); }
    void OnGameModesDone() override { Add("modes done"); }

    // The events of one kind (the text before the first space), in order.
    std::vector<std::string> Only(const std::string& kind) const
    {
        std::vector<std::string> result;
        for (const std::string& event : events)
            if (event.rfind(kind + " ", 0) == 0)
                result.push_back(event);
        return result;
    }

private:
    void Add(const std::string& event) { events.push_back(event); }
    static std::string Flag(bool value) { return value ? "animated" : "at once"; }
    static std::string Cell(int column, int row) { return std::to_string(column) + "," + std::to_string(row); }
};

// Controls that only note what the board asks of them.
class FakeBoardControls : public BoardControls {
public:
    int selected = -2;
    int arrowX = -1;
    int arrowY = -1;
    bool lifted = false;
    bool slidOut = false;
    bool leftDisabled = false;
    float alpha = 1.0f;
    int level = -1;
    int score = -1;
    // Kept so a test can fire the charge callback the board passed to the factory, as
    // ModeArrowMarksOneModeOrNone does.
    std::function<void()> onCharged;

    void AddTo(Widget*) override {}
    void RemoveFrom(Widget*) override {}
    void SetAlpha(float value) override { alpha = value; }
    void SlideOut(bool) override { slidOut = true; }
    void SlideIn(bool) override { slidOut = false; }
    void SetButtonsDisabled(bool disabled) override { leftDisabled = disabled; }
    bool IsLeftRotateDisabled() const override { return leftDisabled; }
    // The left rotate button counts as at rest exactly when the controls are not slid out.
    bool IsLeftRotateAtRest() const override { return !slidOut; }
    void SelectMode(int index) override { selected = index; }
    void MoveArrow(int x, int y, bool) override
    {
        arrowX = x;
        arrowY = y;
    }
    void LiftArrow(bool value) override { lifted = value; }
    void UpdateArrow(float) override {}
    void DrawArrow(Graphics*) override {}
    void SetModeCharge(float, bool) override {}
    void FlashModeButtons() override {}
    void SetScore(int value) override { score = value; }
    void SetLevel(int value) override { level = value; }
};

class BoardWidgetTest : public ::testing::Test {
protected:
    // Not owned: the board owns the controls made by the factory, and this pointer only lets tests
    // read what the board asked of them.
    FakeBoardControls* controls = nullptr;
    BoardEventLog log;
    WidgetManager manager{nullptr};
    std::unique_ptr<Board> board;

    void SetUp() override
    {
        // Removes any grid left by an earlier test before the board is built.
        DeleteGrid();
        BoardServices services;
        // The factory records the raw pointer before handing ownership to the board, so the
        // fixture can inspect the same object.
        services.mMakeControls = [this](ButtonListener*, std::function<void()> onCharged) {
            auto made = std::make_unique<FakeBoardControls>();
            made->onCharged = std::move(onCharged);
            controls = made.get();
            return std::unique_ptr<BoardControls>(std::move(made));
        };
        // The fake profile gives 6 for the current level, 1000 for the total score and 5 for every
        // other key; later expectations are built from these.
        services.mProfileInt = [](const std::string& key) {
            if (key == "game_current_level")
                return 6;
            return key == "score_total" ? 1000 : 5;
        };
        SetBoardServices(services);
        board = std::make_unique<Board>(nullptr);
        // Assigned after construction, so listener calls made while the board is constructed are
        // not logged.
        board->mListener = &log;
        manager.AddWidget(board.get());
    }
    void TearDown() override
    {
        // The widget leaves the manager before it is destroyed, so the manager never holds a
        // pointer to a dead board.
        manager.RemoveWidget(board.get());
        board.reset();
        // Resets the global services so the lambda capturing this fixture cannot outlive it.
        SetBoardServices(BoardServices());
        DeleteGrid();
    }
    // One update tick and one frame of one tick.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            manager.UpdateFrame();
            manager.UpdateFrameFraction(1.0f);
        }
    }
    // Screen centre of a cell.
    static int X(int column) { return 175 + column * 45 + 22; }
    static int Y(int row) { return 70 + row * 45 + 22; }
};

// Mouse positions are given in screen space, and the expected cell does not change with rotation,
// so the board's mapping undoes its own turn.
TEST_F(BoardWidgetTest, MousePositionsGiveTheSameCellsInEveryRotation)
{
    struct PointCase {
        int x, y;
        int column, row; // -1 off the board
    };
    // The edge points bound the 450-pixel square: 175..624 and 70..519 are on it, while 625, 174
    // and 520 are one pixel past it. 219/220 and 114/115 are the last and first pixels of
    // neighbouring cells.
    const PointCase cases[] = {
        {175, 70, 0, 0}, {624, 519, 9, 9}, {400, 300, 5, 5}, {219, 70, 0, 0}, {220, 115, 1, 1}, {219, 114, 0, 0},
        {624, 70, 9, 0}, {175, 519, 0, 9}, {625, 70, -1, -1}, {174, 100, -1, -1}, {300, 520, -1, -1},
    };
    // Click code 1 is reported as button 0, -1 as button 1 and 3 as button 2.
    const int buttons[][2] = {{1, 0}, {-1, 1}, {3, 2}}; // click code, button reported
    for (int quarters = 0; quarters < 4; ++quarters) {
        // Turned at once (not animated), so there are no ticks to run before clicking.
        board->RotateTo(quarters, false);
        EXPECT_EQ(board->GetRotationQuarters(), quarters);
        EXPECT_FLOAT_EQ(board->mAngle, float(quarters) * kQuarter);
        for (const PointCase& point : cases) {
            for (const auto& button : buttons) {
                SCOPED_TRACE("quarters " + std::to_string(quarters) + " at " + std::to_string(point.x) + "," +
                             std::to_string(point.y) + " click " + std::to_string(button[0]));
                // Cleared for each click so the down and up checks see only this press and
                // release.
                log.events.clear();
                manager.MouseDown(point.x, point.y, button[0]);
                manager.MouseUp(point.x, point.y, button[0]);
                const std::string cell = std::to_string(point.column) + "," + std::to_string(point.row);
                if (point.column < 0) {
                    EXPECT_TRUE(log.Only("down").empty());
                    EXPECT_TRUE(log.Only("up").empty()); // nothing pressed on the board
                } else {
                    EXPECT_EQ(log.Only("down"), std::vector<std::string>{"down " + cell + " " +
                                                                         std::to_string(button[1])});
                    EXPECT_EQ(log.Only("up"), std::vector<std::string>{"up " + cell});
                    // A press also moves the hover cell to the pressed cell.
                    EXPECT_EQ(board->mHoverColumn, point.column);
                    EXPECT_EQ(board->mHoverRow, point.row);
                }
            }
        }
    }
}

TEST_F(BoardWidgetTest, HoverEntersAndLeavesCellsAndTheBoard)
{
    // X(2),Y(3) is 287,227. The first move into the board reports entering the board before
    // entering the cell.
    manager.MouseMove(X(2), Y(3));
    manager.MouseMove(X(2) + 5, Y(3)); // same cell: nothing new
    manager.MouseMove(X(3), Y(3));
    // 700 is right of the last column (624), so the cell is left first and then the board.
    manager.MouseMove(700, 300);
    EXPECT_EQ(log.events, (std::vector<std::string>{"enter board", "enter 2,3", "leave 2,3", "enter 3,3",
                                                     "leave 3,3", "leave board"}));
    // Hover column -1 means no cell is under the mouse.
    EXPECT_EQ(board->mHoverColumn, -1);
}

TEST_F(BoardWidgetTest, DragAcrossThreeCellsReportsTwoSteps)
{
    manager.MouseMove(X(1), Y(4));
    manager.MouseDown(X(1), Y(4), 1);
    // A move within the pressed cell sends no drag. Each later cell change sends one drag from the
    // previous cell to the new one.
    manager.MouseMove(X(1) + 10, Y(4)); // still the first cell
    manager.MouseMove(X(2), Y(4));
    manager.MouseMove(X(3), Y(4));
    manager.MouseUp(X(3), Y(4), 1);
    EXPECT_EQ(log.Only("drag"), (std::vector<std::string>{"drag 1,4 2,4", "drag 2,4 3,4"}));
    EXPECT_EQ(log.Only("up"), std::vector<std::string>{"up 3,4"});
}

TEST_F(BoardWidgetTest, DragLeavingTheBoardReleasesOffTheBoard)
{
    manager.MouseDown(X(8), Y(0), 1);
    manager.MouseMove(X(9), Y(0));
    // 640 is past 624, the last pixel of column 9, so the drag leaves the board and no drag step
    // is sent for this move.
    manager.MouseMove(640, Y(0)); // past the right edge
    manager.MouseMove(640, 20);
    manager.MouseUp(640, 20, 1);
    EXPECT_EQ(log.Only("drag"), std::vector<std::string>{"drag 8,0 9,0"});
    // A release off the board is reported with cell -1,-1.
    EXPECT_EQ(log.Only("up"), std::vector<std::string>{"up -1,-1"});
    EXPECT_EQ(log.Only("leave").back(), "leave board");
    EXPECT_EQ(board->mHoverColumn, -1);
}

TEST_F(BoardWidgetTest, ClickWhileFadingInIsIgnored)
{
    // Hidden at once: a hidden board cannot rotate.
    board->Show(false, false);
    EXPECT_FALSE(board->CanRotate());
    // Fades in, animated; after 5 ticks the fade is not finished and input is refused.
    board->Show(true, true);
    Tick(5);
    manager.MouseDown(X(4), Y(4), 1);
    manager.MouseUp(X(4), Y(4), 1);
    EXPECT_TRUE(log.Only("down").empty());
    EXPECT_TRUE(log.Only("up").empty());
    // Not even the cell under the mouse is entered while fading.
    EXPECT_TRUE(log.Only("enter").empty());
    Tick(30);
    // After 35 ticks the fade has finished, and the controls have been given the board's alpha.
    EXPECT_FLOAT_EQ(board->mAlpha.mCurrent, 1.0f);
    EXPECT_FLOAT_EQ(controls->alpha, 1.0f);
    EXPECT_EQ(controls->level, 7); // the profile's level, counted from 1
    // Only the press is sent; the release is not needed to check the reported down.
    manager.MouseDown(X(4), Y(5), 1);
    EXPECT_EQ(log.Only("down"), std::vector<std::string>{"down 4,5 0"});
}

TEST_F(BoardWidgetTest, FadeReportsItsLastStep)
{
    std::vector<float> alphas;
    // A local listener that keeps only alpha reports; it replaces the event log for this test.
    struct AlphaLog : BoardListener {
        std::vector<float>* alphas;
        void OnBoardAlpha(float alpha) override { alphas->push_back(alpha); }
    } alphaLog;
    alphaLog.alphas = &alphas;
    board->mListener = &alphaLog;
    board->Show(false, true);
    Tick(40);
    ASSERT_FALSE(alphas.empty());
    // Compared exactly, not with FLOAT_EQ: the fade must report its end value 0 itself.
    EXPECT_EQ(alphas.back(), 0.0f);
    EXPECT_FALSE(board->CanRotate());
}

TEST_F(BoardWidgetTest, AnimatedQuarterTurnStartsLateTurnsAndLandsOnAQuarter)
{
    // The mouse rests on cell 5,5 before the turn, and the clicks during the turn later move it to
    // 1,1.
    manager.MouseMove(X(5), Y(5));
    log.events.clear();
    // The controls slide out as soon as an animated turn is asked for, before the delayed start.
    board->RotateTo(1, true);
    EXPECT_TRUE(board->IsTransforming());
    EXPECT_TRUE(controls->slidOut);
    int startTick = -1;
    int doneTick = -1;
    int transformsWhileTurning = 0;
    // Bounded at 200 ticks; the loop stops on the tick that reports done.
    for (int tick = 1; tick <= 200 && doneTick < 0; ++tick) {
        const int before = log.transforms;
        Tick();
        if (startTick < 0 && !log.Only("start").empty()) {
            startTick = tick;
            // The play screen asks for the quarters at the start: still the old ones.
            EXPECT_EQ(board->GetRotationQuarters(), 0);
        }
        // Counts ticks that sent at least one transform after the start, not the number of
        // transforms.
        if (startTick > 0 && log.transforms > before)
            ++transformsWhileTurning;
        if (!log.Only("done").empty())
            doneTick = tick;
        // Input is refused for the whole turn.
        if (doneTick < 0) {
            manager.MouseDown(X(1), Y(1), 1);
            manager.MouseUp(X(1), Y(1), 1);
        }
    }
    EXPECT_GE(startTick, 12); // 0.12 in steps of 0.01, give or take a float rounding
    EXPECT_LE(startTick, 13);
    // About 50 turning ticks after a start delay of 12 or 13 ticks, with room for rounding.
    EXPECT_GE(transformsWhileTurning, 50);
    EXPECT_LE(transformsWhileTurning, 54);
    EXPECT_EQ(log.Only("start"), std::vector<std::string>{"start animated"});
    EXPECT_EQ(log.Only("done"), std::vector<std::string>{"done animated"});
    EXPECT_TRUE(log.Only("down").empty());
    EXPECT_FLOAT_EQ(board->mAngle, kQuarter);
    EXPECT_FLOAT_EQ(log.angles.back(), kQuarter);
    // The scale is back to exactly 1 once the turn is done.
    EXPECT_EQ(board->mScale, 1.0f);
    EXPECT_EQ(board->GetRotationQuarters(), 1);
    EXPECT_FALSE(controls->slidOut);
    // The cell under the mouse (where the refused clicks left it) is entered after the turn.
    EXPECT_EQ(log.events.back(), "enter 1,1");
}

TEST_F(BoardWidgetTest, FourQuarterTurnsComeBackToZero)
{
    for (int turn = 1; turn <= 4; ++turn) {
        // Each turn targets one more quarter than the board reports, so the count grows 1, 2, 3, 4
        // and is expected back as turn % 4.
        board->RotateTo(board->GetRotationQuarters() + 1, true);
        Tick(200);
        EXPECT_FALSE(board->IsTransforming());
        EXPECT_EQ(board->GetRotationQuarters(), turn % 4);
    }
    // Four quarters wrap to 0, and the angle is expected to wrap to 0 as well, not to a full turn.
    EXPECT_FLOAT_EQ(board->mAngle, 0.0f);
    EXPECT_EQ(log.Only("done").size(), 4u);
    // The other way round: -1 stays -1, a negative count is kept.
    board->RotateTo(-1, true);
    Tick(200);
    EXPECT_EQ(board->GetRotationQuarters(), -1);
    EXPECT_FLOAT_EQ(board->mAngle, -kQuarter);
}

TEST_F(BoardWidgetTest, TurnRequestedDuringATurnIsQueuedAndAFarOneRefused)
{
    board->RotateTo(1, true);
    Tick(30); // the delay is over and the board is turning
    // Asserted because the queuing check below only holds while the rotation is moving.
    ASSERT_TRUE(board->mRotation.IsMoving());
    // Queued: the turn goes on to the new target without a second start or delay.
    board->RotateTo(2, true);
    EXPECT_FALSE(board->mRotationDelay.IsMoving());
    // Refused: more than a full turn away from where the board is now.
    board->RotateTo(9, true);
    // The refused request leaves the target at the queued 2.
    EXPECT_EQ(board->GetRotationQuarters(), 2);
    Tick(300);
    // One start and one done across two quarters show that the queued turn continued the first
    // one.
    EXPECT_EQ(log.Only("start"), std::vector<std::string>{"start animated"});
    EXPECT_EQ(log.Only("done"), std::vector<std::string>{"done animated"});
    EXPECT_EQ(board->GetRotationQuarters(), 2);
    EXPECT_FLOAT_EQ(board->mAngle, 2.0f * kQuarter);
}

TEST_F(BoardWidgetTest, TurnAtOnceReportsStartTransformAndDone)
{
    // An instant turn reports start, one transform and done within the same call, with no ticks.
    board->RotateTo(3, false);
    EXPECT_EQ(log.events, (std::vector<std::string>{"start at once", "done at once"}));
    EXPECT_EQ(log.transforms, 1);
    EXPECT_FALSE(board->IsTransforming());
    // Resets both the quarter count and the angle to zero.
    board->ResetTransform();
    EXPECT_EQ(board->GetRotationQuarters(), 0);
    EXPECT_EQ(board->mAngle, 0.0f);
}

TEST_F(BoardWidgetTest, CanRotateFollowsTheControlsAndTheFade)
{
    EXPECT_TRUE(board->CanRotate());
    // Disabled buttons in the controls forbid rotation.
    board->SetButtonsDisabled(true);
    EXPECT_FALSE(board->CanRotate());
    board->SetButtonsDisabled(false);
    board->RotateTo(1, true);
    // During the start delay a further turn cannot be asked for.
    EXPECT_FALSE(board->CanRotate()); // waiting for the turn to start
    Tick(20);
    EXPECT_TRUE(board->CanRotate()); // while turning a further turn may be asked for
    // The arrow is lifted while the board turns and put down once the turn is done.
    EXPECT_TRUE(controls->lifted);
    Tick(200);
    EXPECT_TRUE(board->CanRotate());
    EXPECT_FALSE(controls->lifted);
}

TEST_F(BoardWidgetTest, ModeArrowMarksOneModeOrNone)
{
    // Mode 0 is selected when the board is built. The arrow is placed relative to the board origin
    // 175,70, so screen 245,590 is sent as 70,520.
    EXPECT_EQ(controls->selected, 0); // swap at construction
    EXPECT_EQ(controls->arrowX, 245 - 175);
    EXPECT_EQ(controls->arrowY, 590 - 70);
    board->SetModeArrow(2, true);
    EXPECT_EQ(controls->selected, 2);
    EXPECT_EQ(controls->arrowX, 555 - 175);
    board->SetModeArrow(3, true);
    // Index 3 gives no selection (-1), yet the arrow stays where mode 2 put it.
    EXPECT_EQ(controls->selected, -1);
    EXPECT_EQ(controls->arrowX, 555 - 175);
    // Firing the charge callback passed to the controls reports that the modes are done.
    controls->onCharged();
    EXPECT_EQ(log.events, std::vector<std::string>{"modes done"});
}

TEST_F(BoardWidgetTest, ScorePlateShowsTheProfileSumEveryTwentyTicks)
{
    Tick(19);
    // Nothing is sent to the controls after 19 ticks; -1 is the fake's starting value.
    EXPECT_EQ(controls->score, -1);
    Tick(1);
    // The sum is the fake profile's 1000 for score_total plus 5 from each of three other keys.
    EXPECT_EQ(controls->score, 1000 + 5 * 3);
}

TEST_F(BoardWidgetTest, BoardTremblesWithTheField)
{
    // The grid's shake offsets are added to the board origin on the next tick: 175 + 3 = 178 and
    // 70 - 2 = 68.
    GetGrid()->mShakeOffsetX = 3;
    GetGrid()->mShakeOffsetY = -2;
    Tick();
    EXPECT_EQ(board->mX, 178);
    EXPECT_EQ(board->mY, 68);
    GetGrid()->mShakeOffsetX = 0;
    GetGrid()->mShakeOffsetY = 0;
    // With the offsets at zero the board returns to its origin.
    Tick();
    EXPECT_EQ(board->mX, 175);
}

} // namespace
