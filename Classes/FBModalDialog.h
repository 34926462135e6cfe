#pragma once

#include <functional>
#include <string>
#include <vector>

#include "qn/QNModalDialog.h"

class ZTLayerJsonEx;

// The game's modal dialog: a layout file centred on the window and scaled like every full-screen
// layout, with the modal behaviour of QNModalDialog (it removes itself once closed). An element
// "close" closes it, an element "confirm" confirms and closes; the back key does not close it.
//
// When the layout file cannot be loaded, or lacks an element the dialog needs, one log line
// names the file and a plain layout made in code (createPlainLayout) stands in, with the same
// elements: the game's flow expects the dialog to appear and to be usable.
class FBModalDialog : public QNModalDialog {
public:
    using DialogEventCallback = std::function<void(FBModalDialog*)>;

    // Where the play scene shows its dialogs.
    static constexpr int kDialogZOrder = 9999;
    static constexpr const char* kButtonSound = "Common:button";
    static constexpr const char* kCloseElement = "close";
    static constexpr const char* kConfirmElement = "confirm";

    // A dialog of `file` (or its plain stand-in); null only when not even that can be made.
    static FBModalDialog* create(const char* file);

    void show(QNModalDialogAnimationType type) override;
    using QNModalDialog::show;

    virtual ZTLayerJsonEx* getLayerJson() const { return layerJson_; }
    virtual void setLayerJson(ZTLayerJsonEx* layout) { layerJson_ = layout; }
    virtual void initButtonEvent();
    virtual void onClickClose(engine::Node* node, ZTTouchEvent* event);
    virtual void onClickConfirm(engine::Node* node, ZTTouchEvent* event);
    // Closes with the animation it was shown with and lets the engine drop unused textures.
    virtual void closeMySelf();
    virtual bool init(const char* file);
    virtual bool initFromJsonFile(const char* file);
    using QNModalDialog::init;

    void setOnConfirmCallBack(const DialogEventCallback& fn) { onConfirm_ = fn; }
    void setOnCloseCallBack(const DialogEventCallback& fn) { onCloseClick_ = fn; }
    void doEventClickConfirm();
    void doEventClickClose();

    // A close has started: the dialog's buttons no longer act.
    bool isClosing() const;
    // The layout is the plain stand-in made in code.
    bool isPlainLayout() const { return plainLayout_; }

protected:
    friend class engine::Creator;
    FBModalDialog() = default;

    // The element names this dialog cannot work without (none for the plain dialog).
    virtual std::vector<std::string> getRequiredElements() const { return {}; }
    // The stand-in for a layout file that cannot be used: a panel with a "close" button.
    virtual ZTLayerJsonEx* createPlainLayout();
    // One tap, one action: false while closing or for a node already tapped; otherwise the node
    // takes no more taps (a double tap must not act twice).
    bool takeTap(engine::Node* node);
    static void playButtonSound();

    ZTLayerJsonEx* layerJson_ = nullptr;  // the content
    bool plainLayout_ = false;
    DialogEventCallback onConfirm_;
    DialogEventCallback onCloseClick_;
};
