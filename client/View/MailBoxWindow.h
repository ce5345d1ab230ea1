#pragma once
// The advert newspaper: the day's stall adverts of other players as a book whose pages turn
// by dragging a page corner. A tap on an advert closes the book and visits the seller's stall.
//
// Pages 1 to 17 carry two adverts each (top: advert 2n - 1 of the shown list, bottom: 2n);
// page 0 is the cover. The book rests on an even spread p (0: the cover on the right, 18: page
// 17 on the left). A forward turn (right page to the left) adds 2, a backward one subtracts 2.
//
// The turning leaf has two faces, "Left" and "Right"; "TurnPageClip" holds the flat part and
// the folded flap, "NextPageClip" the page the turn uncovers. The fold follows the finger: the
// corner is held by two circles (one page width around the binding bottom, one page diagonal
// around the binding top) and the fold line is the perpendicular bisector of the corner and
// the bottom corner the turn starts from. On release the page completes the turn or falls
// back in an 8-step animation. Each opening turns the cover over by itself (30 frames).
//
// While a turn is under way (the opening turn, a dragged page, a release animation) the book
// is drawn only by the turn itself: an advert reply then rebuilds the shown list and leaves
// the drawing to the flip or fall-back that ends the turn.
//
// Page: folder "UIView/popup", bundle "popup_common", asset "MailBoxWindow", layer PopUp;
// nodes "Book" (the page images "LeftNext", "RightNext", "Left", "Right", the clips, the
// marker "FlipPosition", the storage node "Content" with the four page panels and the cover
// "FirstPanel"), "CloseButton" and "RefreshButton" (with "Text").
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Controller/UIPage.h"
#include "User/UserData.h"
#include "platform/VectorMath.h"

class SceneObject;
struct Gesture;

class MailBoxWindow : public UIPage {
public:
    static constexpr std::string_view kPageName = "MailBoxWindow";
    static constexpr int kLastSpread = 18;
    static constexpr int kLastPage = 17;

    MailBoxWindow();
    static std::unique_ptr<MailBoxWindow> New();

    // The show callback (no page data): counts the pop-up once per opening, binds the widgets
    // on the first show, and plays the opening: 0.275 s later the book is drawn and scaled in,
    // 0.3 s after that the cover turns over. Until the turn has flipped nothing reacts.
    static void LoadFinish(UIPage& page);
    // After a stored advert reply: clears the visited marks, rebuilds the shown list and draws
    // the book at rest (unless a turn is under way).
    static void UpdateData();
    static void HidePanel();
    static void ClickItem(SceneObject& entry);
    static void ClickRefreshData();
    // False before the first show, else whether the window is shown.
    static bool IsActive();

    // The gesture handlers, registered for "MailBoxWindow" at the first opening.
    static void On_DragStart(const Gesture& gesture);
    static void On_Drag(const Gesture& gesture);
    static void On_DragEnd(const Gesture& gesture);

    // ---- the book's geometry, in the book's own coordinates (origin at its centre) ----------
    enum class FlipMode { RightToLeft = 0, LeftToRight = 1 };
    struct Geometry {
        float w = 0, H = 0;  // one page's width, the book's height
        Vec2 S, T, R, L;     // binding bottom and top, bottom-right and bottom-left corner
        float radius1 = 0, radius2 = 0;
        static Geometry Of(Vec2 bookSize);
    };
    // The corner for a follow point: within radius1 of S, then within radius2 of T.
    static Vec2 ConstrainCorner(Vec2 follow, const Geometry& geo);
    // The fold of corner C against the start corner K: the angle g (degrees) from the midpoint
    // of C and K to t1, where the fold line meets the bottom edge. t1 stays on K's side of the
    // binding and at most kFoldReach page widths from it.
    static constexpr float kFoldReach = 3;
    struct Fold {
        float g = 0;
        Vec2 t1;
    };
    static Fold FoldOf(Vec2 C, Vec2 K, const Geometry& geo);
    // Whether a page released with its corner at C falls back (else the turn completes).
    static bool FallsBack(Vec2 C, FlipMode mode, const Geometry& geo);
    // The screen rectangle in which a drag may start (pixels), from the book's design size.
    struct DragArea {
        float left = 0, right = 0, bottom = 0, top = 0, centreX = 0;
        bool Contains(Vec2 p) const { return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top; }
    };
    static DragArea DragAreaOf(Vec2 bookSize, Vec2 screenSize);

    // The seller's user id read back from an entry's name ("1001_5top"); nothing for "idel" or
    // a name that does not parse.
    static std::optional<std::int64_t> SellerOf(std::string_view entryName);
    // The refresh price: the second field of "adrefreshcost" (0, reported, when there is none).
    static std::int64_t RefreshPrice();

    // ---- state, for the screen's tests -------------------------------------------------------
    static int CurrentPage();
    static int SavedPage();
    static bool Opening();
    static bool DragInProgress();
    static bool PageDragged();
    static bool Animating();
    static FlipMode Direction();
    static Vec2 Corner();  // C of the last curl update
    static const Geometry& BookGeometry();
    static const DragArea& Area();
    static const std::vector<AdshopItem>& ShownList();
    static const std::vector<std::string>& Visited();
};
