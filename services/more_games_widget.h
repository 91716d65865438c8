#pragma once
// The three more-games buttons at the bottom of the screen, which open the more-games dialog
// and, in modal mode (style key "ismodal"), serve as the dialog's head:
//   - TMoreGamesWidget ("MoreGamesWidget"): a bar with the caption, the maker's logo, a slider
//     arrow and the announcement slot;
//   - TMoreGamesWidgetFreemium ("MoreGamesWidgetFreemium"): a tab; in modal mode with a
//     spinning cross and a header strip below it;
//   - TMoreGamesWidgetIGA ("MoreGamesWidgetIGA"): the in-game tab with pressed and normal art
//     and an arrow; in modal mode with the header strip.
// A button shows only when the promotional content is there and the more-games file passes
// its checks; it tells the controller its height.
#include <memory>

#include "core/rect.h"
#include "services/promo_window.h"
#include "windows/button.h"

namespace FW51 {
class TSprite;
class TTextSprite;
}  // namespace FW51

class TAnnouncement;

// What the three buttons share: the checks that decide whether one shows, the header strip of
// the modal tabs, closing the dialog and opening it.
class TMoreGamesButton : public FW51::TButton {
 public:
  // The header strip's height: its texture's height times the scale; 0 without a header.
  int GetHeaderHeight() const;
  bool IsModal() const { return isModal; }
  float GetScale() const { return scale; }
  FW51::TSprite* GetHeader() const { return header.get(); }
  FW51::TTextSprite* GetCaption() const { return caption.get(); }
  FW51::TSprite* GetLogo() const { return logo.get(); }
  // Pushes the modal window "xselldialog" and builds the dialog with this button's modal copy.
  virtual void OpenDialog() = 0;

 protected:
  TMoreGamesButton();

  // The base initialisation, then whether the promotional content is there; without it the
  // controller notes the pending kind and the button hides.
  bool HasContent(const FW51::TWindowStyle& style, int kind);
  // Whether the more-games file passes its checks (else the button hides); reads "ismodal".
  bool HasValidFile(const FW51::TWindowStyle& style);
  // Hides the button and frees the controller's more-games text.
  void Hide();
  // The header strip with the caption of the size and the logo on it.
  void BuildHeader(const FW51::str& image, int captionSize);
  // Places the header strip below the tab's height h; answers the strip's height as drawn.
  int LayoutHeader(int h, bool largeLogo);
  // Places the window at the bottom of the screen with its tab's height h showing, sizes it
  // and tells the controller its height.
  void PlaceAtBottom(int h, int width, int height);
  // The dialog this modal button heads starts closing.
  void CloseDialog();
  // A release of a tab: on the header strip nothing; in modal mode the dialog closes, else it
  // opens.
  bool ReleaseTab(const FW51::TPoint& point);
  // Pushes the modal window "xselldialog" and builds the dialog with the button entry.
  void OpenDialogWith(const char* buttonEntry, bool deviceRelative);
  // The sprite is drawn at the window's origin.
  static void DrawSprite(FW51::TSprite* sprite);

  bool isModal = false;
  float scale = 1.0f;
  std::shared_ptr<FW51::TSprite> header;
  std::shared_ptr<FW51::TTextSprite> caption;
  std::shared_ptr<FW51::TSprite> logo;
};

class TMoreGamesWidget : public TPromoWindow<TMoreGamesWidget, TMoreGamesButton> {
 public:
  static constexpr const char kClassName[] = "TMoreGamesWidget";
  static constexpr const char kTypeName[] = "MoreGamesWidget";

  TMoreGamesWidget();
  ~TMoreGamesWidget() override;

  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  void Draw() override;
  bool OnMouseDown(const FW51::TPoint& point) override;
  bool OnMouseUp(const FW51::TPoint& point) override;
  bool OnMouseMove(const FW51::TPoint& point) override;
  void OpenDialog() override;

  TAnnouncement* GetAnnouncement() const { return announcement.get(); }
  FW51::TSprite* GetRoot() const { return root.get(); }
  FW51::TSprite* GetArrow() const { return arrow.get(); }
  FW51::TSprite* GetBackground() const { return background.get(); }

 private:
  void Build();
  void Layout();

  std::shared_ptr<FW51::TSprite> root;
  std::shared_ptr<FW51::TSprite> arrow;
  std::shared_ptr<TAnnouncement> announcement;
  std::shared_ptr<FW51::TSprite> background;
};

class TMoreGamesWidgetFreemium : public TPromoWindow<TMoreGamesWidgetFreemium, TMoreGamesButton> {
 public:
  static constexpr const char kClassName[] = "TMoreGamesWidgetFreemium";
  static constexpr const char kTypeName[] = "MoreGamesWidgetFreemium";

  TMoreGamesWidgetFreemium();
  ~TMoreGamesWidgetFreemium() override;

  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  void Draw() override;
  bool OnMouseDown(const FW51::TPoint& point) override;
  bool OnMouseUp(const FW51::TPoint& point) override;
  bool OnMouseMove(const FW51::TPoint& point) override;
  // The dialog's slide turns the cross by step x 45 degrees (back while closing); when the
  // slide is done the cross and its background hide.
  void AnimateCross(float step, bool opening, bool done);
  void OpenDialog() override;

  FW51::TSprite* GetTab() const { return tab.get(); }
  FW51::TSprite* GetCross() const { return cross.get(); }
  FW51::TSprite* GetSpinBackground() const { return spinBackground.get(); }
  bool HasIPadHeader() const { return iPadHeader; }

 private:
  void Build();
  void Layout();

  std::shared_ptr<FW51::TSprite> tab;
  std::shared_ptr<FW51::TSprite> spinBackground;
  std::shared_ptr<FW51::TSprite> cross;
  bool iPadHeader = false;
};

class TMoreGamesWidgetIGA : public TPromoWindow<TMoreGamesWidgetIGA, TMoreGamesButton> {
 public:
  static constexpr const char kClassName[] = "TMoreGamesWidgetIGA";
  static constexpr const char kTypeName[] = "MoreGamesWidgetIGA";

  TMoreGamesWidgetIGA();
  ~TMoreGamesWidgetIGA() override;

  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  void Draw() override;
  bool OnMouseDown(const FW51::TPoint& point) override;
  bool OnMouseUp(const FW51::TPoint& point) override;
  bool OnMouseMove(const FW51::TPoint& point) override;
  void OpenDialog() override;

  FW51::TSprite* GetLabel() const { return label.get(); }
  FW51::TSprite* GetArrow() const { return arrow.get(); }
  FW51::TSprite* GetNormalArt() const { return normalArt.get(); }
  FW51::TSprite* GetPressedArt() const { return pressedArt.get(); }

 private:
  void Build();
  void Layout();
  // Shows the pressed art for a point on the button's art, the normal art otherwise.
  void ShowPressed(const FW51::TPoint& point);

  std::shared_ptr<FW51::TSprite> label;
  std::shared_ptr<FW51::TSprite> arrow;
  std::shared_ptr<FW51::TSprite> normalArt;
  std::shared_ptr<FW51::TSprite> pressedArt;
};
