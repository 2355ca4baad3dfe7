/*
 * Plays an advertising service inside the game: adverts load on a timer, fail by a random draw and
 * show as UI objects under one root. Starting a load only notes when it is due; the driver on the
 * root ticks the client, which finishes the due loads and fires their listeners. Banners share a
 * single strip, switched by the state of all of them, while an interstitial holds the one sheet
 * until a button's operation uncovers it. The root is built on first need, and no load can finish
 * before it exists.
 */
#include "platform/local_ads/local_ads.h"

#include <algorithm>

#include "platform/base/random.h"
#include "platform/base/resources.h"
#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/templates.h"
#include "platform/core/world.h"
#include "platform/render/sprite.h"
#include "platform/render/ui.h"

namespace eng {

namespace {

constexpr int kOverlayOrder = 100; // over every scene's own UI
constexpr float kBannerHeight = 96;

struct Creative {
    std::string picture, title, text;
};

class LocalClient;

// One advert of either kind: its listeners and its load.
class LocalAd {
  public:
    enum class State { Idle, Loading, Loaded, Failed, Destroyed };
    // The client is kept as a plain reference, so it has to outlive any use of its adverts.
    LocalAd(LocalClient& client, std::string unit) : client_(client), unit_(std::move(unit)) {}
    virtual ~LocalAd() = default;

    void addListener(AdListener l) { listeners_.push_back(std::move(l)); }
    void startLoad();
    // Called by the client's clock: the load is due.
    void finishLoad(bool fails, const std::string& why);
    // True only once the wait is over, not during it: a load started at 5.0 with 0.8 seconds to
    // wait answers false until the clock reaches 5.8.
    bool loading(double now) const { return state_ == State::Loading && now >= readyAt_; }

    // `pick` returns one handler of a listener by reference, and a handler left empty is skipped.
    template <typename F> void fire(F pick) {
        const auto copy = listeners_; // a handler may subscribe or drop adverts
        for (const AdListener& l : copy)
            if (const auto& f = pick(l)) f();
    }
    // Apart from fire() because this handler takes the message as an argument.
    void fireFailed(const std::string& message) {
        const auto copy = listeners_;
        for (const AdListener& l : copy)
            if (l.failedToLoad) l.failedToLoad(message);
    }

  protected:
    // Runs when the state is already Loaded but before the listeners hear of it, so an advert can
    // bring its picture up to date first.
    virtual void whenLoaded() {}
    LocalClient& client_;
    std::string unit_;
    State state_ = State::Idle;
    double readyAt_ = 0;
    std::vector<AdListener> listeners_;
};

class LocalBanner : public BannerView, public LocalAd {
  public:
    using LocalAd::LocalAd;
    void subscribe(AdListener l) override { addListener(std::move(l)); }
    void loadAd(const AdRequest&) override { startLoad(); }
    void hide() override;
    void show() override;
    void destroy() override;
    // A banner that is loading again, failed or destroyed does not count, whatever hidden_ says.
    bool visible() const { return state_ == State::Loaded && !hidden_; }

  private:
    void whenLoaded() override;
    // Independent of the load: a banner hidden while it loads stays hidden when the load ends,
    // until show() is called.
    bool hidden_ = false;
};

// It can share ownership of itself: show() hands the client a shared pointer, so the advert
// survives on the sheet even if the game lets go of its own.
class LocalInterstitial : public InterstitialAd,
                          public LocalAd,
                          public std::enable_shared_from_this<LocalInterstitial> {
  public:
    using LocalAd::LocalAd;
    void subscribe(AdListener l) override { addListener(std::move(l)); }
    void loadAd(const AdRequest&) override { startLoad(); }
    bool isLoaded() const override { return state_ == State::Loaded && !shown_; }
    void show() override;

  private:
    // Nothing sets this back, so loading again does not make isLoaded() true; a second showing
    // needs a new advert.
    bool shown_ = false; // an interstitial shows once
};

// Ticks the client from the world's frames, on unscaled time: a paused game still gets its
// adverts.
class AdDriver : public Behaviour {
  public:
    explicit AdDriver(LocalClient& client) : client_(client) {}
    void update() override;

  private:
    LocalClient& client_;
};

class LocalClient : public AdsClient {
  public:
    LocalClient(World& world, LocalAdsOptions options)
        : world_(world), options_(options), random_(options.seed) {}

    void initialize(std::function<void()> onComplete) override {
        // Building the overlay reads the creatives, so bad content throws here, before onComplete
        // is told that all is well.
        overlay();
        if (onComplete) onComplete();
    }
    std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize,
                                             AdPosition position) override {
        auto b = std::make_shared<LocalBanner>(*this, unitId);
        // There is one strip for all banners, so the last one created decides the edge. The strip
        // takes it up the next time it is switched on.
        bottom_ = position == AdPosition::Bottom;
        ads_.push_back(b);
        banners_.push_back(b);
        return b;
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override {
        auto i = std::make_shared<LocalInterstitial>(*this, unitId);
        ads_.push_back(i);
        return i;
    }

    World& world() { return world_; }
    double now() const { return world_.unscaledTime(); }
    float loadSeconds() const { return options_.loadSeconds; }
    // The draw must leave out its upper bound, as the picks of a creative by index also need. The
    // values are then 0 to 99, and 10 percent means the ten values 0 to 9.
    bool draw(int percent) { return random_.range(0, 100) < percent; }
    int failPercent() const { return options_.failPercent; }

    void tick();
    void refreshBanner();
    void cover(std::shared_ptr<LocalInterstitial> ad);

  private:
    void readCreatives();
    GameObject& overlay();
    void buildBanner(GameObject& root);
    void buildSheet(GameObject& root);
    void uncover(bool viaAdvert);

    World& world_;
    LocalAdsOptions options_;
    Random random_;
    std::vector<Creative> bannerCreatives_, sheetCreatives_;
    std::string closePicture_;
    // Weak, so an advert lives only as long as someone outside holds it; tick() drops the expired
    // entries.
    std::vector<std::weak_ptr<LocalAd>> ads_;
    std::vector<std::weak_ptr<LocalBanner>> banners_;
    // The advert now on the sheet, or null. This one is owned, so that its closing events still
    // have a target.
    std::shared_ptr<LocalInterstitial> showing_;
    // Handles rather than pointers, so each use looks the object up again and copes with it being
    // gone.
    Handle root_, banner_, sheet_;
    bool bottom_ = true;
};

// ---------------------------------------------------------------- adverts

void LocalAd::startLoad() {
    if (state_ == State::Destroyed) return;
    // A second call starts the wait afresh, and an advert that was loaded stops counting as loaded
    // until the new load ends.
    state_ = State::Loading;
    readyAt_ = client_.now() + client_.loadSeconds();
}

void LocalAd::finishLoad(bool fails, const std::string& why) {
    // An empty unit name fails whatever the draw said, and its message takes the place of `why`.
    if (fails || unit_.empty()) {
        state_ = State::Failed;
        fireFailed(unit_.empty() ? "Invalid ad unit" : why);
        return;
    }
    // The state is set and the strip refreshed before the listeners run, so a handler of `loaded`
    // can call show() at once.
    state_ = State::Loaded;
    whenLoaded();
    fire([](const AdListener& l) -> const std::function<void()>& { return l.loaded; });
}

void LocalBanner::whenLoaded() {
    client_.refreshBanner();
}

void LocalBanner::hide() {
    hidden_ = true;
    client_.refreshBanner();
}

void LocalBanner::show() {
    hidden_ = false;
    client_.refreshBanner();
}

void LocalBanner::destroy() {
    // The strip goes off with this banner unless another one is still visible. startLoad() refuses
    // to load an advert in this state.
    state_ = State::Destroyed;
    client_.refreshBanner();
}

void LocalInterstitial::show() {
    if (!isLoaded()) return;
    // Set before the sheet opens, so a handler of `opening` that calls show() again is stopped by
    // the check above.
    shown_ = true;
    client_.cover(shared_from_this());
}

void AdDriver::update() {
    client_.tick();
}

// ---------------------------------------------------------------- the client

void LocalClient::readCreatives() {
    const std::string path = "Ads/Local";
    const std::string file = world_.resources().file(path, ".json");
    const nlohmann::json root =
        parseContentJson(world_.resources().readFile(path, file), path, file);
    auto list = [&](const char* key, std::vector<Creative>& out) {
        auto it = root.find(key);
        // An empty list is refused along with a missing one, because a creative is later picked by
        // an index into the list, and there would be none to pick.
        if (it == root.end() || !it->is_array() || it->empty())
            throw ContentError(path, file, std::string("needs a list \"") + key + "\"");
        for (const auto& c : *it) {
            if (!c.is_object() || !c.contains("picture") || !c["picture"].is_string())
                throw ContentError(path, file,
                                   std::string("each of \"") + key + "\" needs a \"picture\"");
            Creative cr{c["picture"].get<std::string>(), c.value("title", ""), c.value("text", "")};
            world_.sprites().get(cr.picture); // a missing picture is a content error now
            out.push_back(std::move(cr));
        }
    };
    list("banners", bannerCreatives_);
    list("interstitials", sheetCreatives_);
    // The close picture is optional; without it the close button shows a letter instead.
    closePicture_ = root.value("close", "");
    if (!closePicture_.empty()) world_.sprites().get(closePicture_);
}

void LocalClient::tick() {
    const double t = now();
    // Adverts nobody holds any more are dropped first, and with them any load they had pending.
    ads_.erase(std::remove_if(ads_.begin(), ads_.end(), [](const auto& w) { return w.expired(); }),
               ads_.end());
    // The due adverts are collected before any is finished: a handler may create an advert, which
    // would grow ads_ while it was being walked. The shared pointers also keep each advert alive
    // through its own events.
    std::vector<std::shared_ptr<LocalAd>> due;
    for (const auto& w : ads_)
        if (auto ad = w.lock(); ad && ad->loading(t)) due.push_back(ad);
    for (const auto& ad : due) {
        // One draw for each due load, in the order the adverts were created. The picks of
        // creatives use the same generator, so an extra draw anywhere shifts every later result
        // for a given seed.
        const bool fails = draw(failPercent());
        ad->finishLoad(fails, fails ? "No fill" : "");
    }
}

GameObject& LocalClient::overlay() {
    // Callers may ask at any time: an existing root is returned as it is, and one that has gone is
    // built anew.
    if (GameObject* o = root_.get()) return *o;
    // Read once only. The lists outlive the root, and reading them again for a new root would
    // append every creative a second time.
    if (bannerCreatives_.empty()) readCreatives();
    GameObject& root = world_.create("Adverts");
    root.setPersistent(true);
    root.add<AdDriver>(*this);
    root_ = root.handle();
    buildBanner(root);
    buildSheet(root);
    // These names must match the `click` names that buildSheet() gives its buttons.
    world_.addOperation(root, "closeAdvert", [this] { uncover(false); });
    world_.addOperation(root, "openAdvert", [this] { uncover(true); });
    return root;
}

namespace {

SpriteRef picture(World& world, const std::string& ref) {
    if (ref.empty()) return {};
    return world.sprites().ref(ref);
}

// The element is moved into the new object, so later changes have to go through the object's `ui`,
// not the caller's local.
GameObject& uiChild(World& world, GameObject& parent, const std::string& name, UiElement ui) {
    GameObject& o = world.create(name, &parent);
    o.ui = std::make_unique<UiElement>(std::move(ui));
    return o;
}

UiText text(std::string s, float size, Color c = {1, 1, 1, 1}) {
    UiText t;
    t.text = std::move(s);
    t.size = size;
    t.color = c;
    t.align = UiText::Align::Center;
    return t;
}

} // namespace

void LocalClient::buildBanner(GameObject& root) {
    UiElement strip;
    strip.anchorMin = {0, 0};
    strip.anchorMax = {1, 0};
    strip.pivot = {0.5f, 0};
    // The anchors already span the width from 0 to 1, so the size adds nothing across and gives
    // only the height.
    strip.size = {0, kBannerHeight};
    strip.frame = UiFrame::Screen; // the window's whole width, whatever its shape
    strip.order = kOverlayOrder;
    strip.image = UiImage{};
    strip.button = UiButton{}; // a touch on the banner stays on the banner
    GameObject& banner = uiChild(world_, root, "AdBanner", strip);
    UiElement label;
    label.anchorMin = {0, 0};
    label.anchorMax = {1, 1};
    label.size = {0, 0};
    label.text = text("", 24);
    label.outline = UiOutline{{0.05f, 0.05f, 0.09f, 1}, {2, -2}};
    uiChild(world_, banner, "AdBannerText", label);
    // It starts switched off, since refreshBanner() fills in the picture and text only when the
    // strip goes from off to on.
    banner.setActive(false);
    banner_ = banner.handle();
}

void LocalClient::buildSheet(GameObject& root) {
    UiElement cover;
    cover.anchorMin = {0, 0};
    cover.anchorMax = {1, 1};
    cover.size = {0, 0};
    cover.frame = UiFrame::Screen; // the whole window, the controls beside the picture too
    // One above the banner's order, 101 against 100, so an open interstitial covers the strip as
    // well.
    cover.order = kOverlayOrder + 1;
    cover.image = UiImage{{}, {0.02f, 0.02f, 0.05f, 0.94f}};
    // A button with no operation: a touch beside the other controls ends here and does nothing.
    cover.button = UiButton{};
    GameObject& sheet = uiChild(world_, root, "AdInterstitial", cover);

    UiElement art;
    art.size = {960, 540};
    art.anchoredPosition = {0, 40};
    art.image = UiImage{};
    // cover() finds the picture, title and text by these child names, so a name changed here must
    // change there too.
    uiChild(world_, sheet, "AdPicture", art);

    UiElement title;
    title.size = {1000, 64};
    title.anchoredPosition = {0, 250};
    title.text = text("", 48, {1, 0.86f, 0.35f, 1});
    title.outline = UiOutline{{0.05f, 0.05f, 0.09f, 1}, {4, -4}};
    uiChild(world_, sheet, "AdTitle", title);

    UiElement line;
    line.size = {1000, 40};
    line.anchoredPosition = {0, -196};
    line.text = text("", 24);
    line.outline = UiOutline{{0.05f, 0.05f, 0.09f, 1}, {2, -2}};
    uiChild(world_, sheet, "AdText", line);

    UiElement play;
    play.size = {320, 72};
    play.anchoredPosition = {0, -290};
    play.image = UiImage{{}, {0.16f, 0.56f, 0.24f, 1}};
    play.text = text("PLAY NOW", 32);
    play.button = UiButton{};
    play.button->click = "openAdvert";
    play.button->keys = {"Enter"};
    uiChild(world_, sheet, "AdPlay", play);

    UiElement close;
    close.anchorMin = close.anchorMax = {1, 1};
    close.pivot = {1, 1};
    close.anchoredPosition = {-24, -24};
    close.size = {72, 72};
    close.image = UiImage{picture(world_, closePicture_), {1, 1, 1, 1}};
    if (closePicture_.empty()) close.text = text("X", 40);
    close.button = UiButton{};
    close.button->click = "closeAdvert";
    close.button->keys = {"Escape"};
    uiChild(world_, sheet, "AdClose", close);

    UiElement tag;
    tag.anchorMin = tag.anchorMax = {0, 1};
    tag.pivot = {0, 1};
    tag.anchoredPosition = {24, -24};
    tag.size = {160, 32};
    tag.text = text("ADVERT", 16, {0.8f, 0.84f, 0.95f, 1});
    // text() centres its result; this label in the corner is the exception.
    tag.text->align = UiText::Align::Left;
    uiChild(world_, sheet, "AdTag", tag);

    sheet.setActive(false);
    sheet_ = sheet.handle();
}

void LocalClient::refreshBanner() {
    // Called only for its effect: the strip must exist before its handle is looked up.
    GameObject& root = overlay();
    (void)root;
    GameObject* strip = banner_.get();
    if (!strip) return;
    bool shown = false;
    for (const auto& w : banners_)
        if (auto b = w.lock(); b && b->visible()) shown = true;
    // Only a strip that is off takes a new creative and edge. One already showing keeps its
    // advert, however many banners ask for a refresh.
    if (shown && !strip->activeSelf()) {
        // Each time the banner comes back it may carry another of our adverts.
        const Creative& c = bannerCreatives_[random_.range(0, int(bannerCreatives_.size()))];
        strip->ui->image->sprite = picture(world_, c.picture);
        if (GameObject* label = strip->findChild("AdBannerText")) label->ui->text->text = c.text;
        // Both anchors and the pivot move together, 0 for the bottom and 1 for the top, so the
        // strip lies inside whichever edge it is on.
        strip->ui->anchorMin.y = strip->ui->anchorMax.y = strip->ui->pivot.y = bottom_ ? 0 : 1;
    }
    if (strip->activeSelf() != shown) strip->setActive(shown);
}

void LocalClient::cover(std::shared_ptr<LocalInterstitial> ad) {
    GameObject& root = overlay();
    (void)root;
    GameObject* sheet = sheet_.get();
    if (!sheet) return;
    const Creative& c = sheetCreatives_[random_.range(0, int(sheetCreatives_.size()))];
    if (GameObject* p = sheet->findChild("AdPicture"))
        p->ui->image->sprite = picture(world_, c.picture);
    if (GameObject* t = sheet->findChild("AdTitle")) t->ui->text->text = c.title;
    if (GameObject* t = sheet->findChild("AdText")) t->ui->text->text = c.text;
    sheet->setActive(true);
    // Kept before the listeners hear anything, because uncover() does nothing while this is null.
    showing_ = std::move(ad);
    // The advert has the screen now: the game under it hears nothing and counts as left.
    world_.input().setModal(sheet->handle());
    world_.input().setFocused(false);
    // Fired last, when the sheet, the modal and the focus are all in place, so the handlers find
    // the game already covered.
    showing_->fire([](const AdListener& l) -> const std::function<void()>& { return l.opening; });
}

void LocalClient::uncover(bool viaAdvert) {
    GameObject* sheet = sheet_.get();
    // Makes closing repeatable: if both buttons act, or one acts twice, the second call finds no
    // advert and fires nothing.
    if (!sheet || !sheet->activeSelf() || !showing_) return;
    // Moving the pointer out empties showing_ before any handler runs, so a handler of `closed`
    // can show the next interstitial without this call wiping it. The local copy keeps the old
    // advert alive to the end.
    std::shared_ptr<LocalInterstitial> ad = std::move(showing_);
    sheet->setActive(false);
    world_.input().setModal({});
    world_.input().setFocused(true);
    // Our own adverts lead nowhere outside the game: the player is back at once.
    if (viaAdvert)
        ad->fire([](const AdListener& l) -> const std::function<void()>& {
            return l.leavingApplication;
        });
    // Always the last event of a showing; going through the play button only adds
    // leavingApplication before it.
    ad->fire([](const AdListener& l) -> const std::function<void()>& { return l.closed; });
}

} // namespace

// Nothing is read or built yet; that waits for initialize() or the first use of the overlay. The
// client keeps a reference to the world, which must outlive it.
std::unique_ptr<AdsClient> makeLocalAdsClient(World& world, LocalAdsOptions options) {
    return std::make_unique<LocalClient>(world, options);
}

} // namespace eng
