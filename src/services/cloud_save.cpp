/*
 * Keeps the device's progress store in step with one saved game in the cloud, and runs the sign-in
 * and the menu line that go with it. CloudSync works off a queue one request at a time: it reads
 * the cloud's copy, compares both sides with the text and revision recorded at their last match,
 * then uploads, downloads or leaves them alone. CloudSaveSystem owns the CloudSync across scenes
 * and ties it to the live wallet and the snapshot loader. SignInManager asks for a merge after
 * each sign-in; CloudPanel shows the state and turns clicks into a sign-in or the saved-game list.
 */
#include "services/cloud_save.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "progression/coins_manager.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"
#include "services/ads_manager.hpp"

namespace vb {

namespace {

// Hours and two-digit minutes, with the leftover seconds dropped: 3725 gives h = 1 and m = 62 % 60
// = 2, so "1:02".
std::string Played(int64_t seconds) {
    int64_t h = seconds / 3600, m = seconds / 60 % 60;
    return std::to_string(h) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
}

// The snapshot of a store nobody has played in: what a fresh install has.
const std::string& FreshSnapshot() {
    // Built on the first call and kept. Going through the same two functions as a real snapshot
    // makes the text comparable, character by character, with what LocalSnapshot returns.
    static const std::string text = [] {
        MemoryStore empty;
        return FormatSnapshot(SnapshotFromStore(empty));
    }();
    return text;
}

}  // namespace

// --- the merge ------------------------------------------------------------------------

CloudSync::CloudSync(SettingsStore& store, GamesService& games, std::string backupDir)
    : store_(&store), games_(&games), backupDir_(std::move(backupDir)) {
    // The default way to load a snapshot, replaced by CloudSaveSystem. Its result steers the
    // merge: on false the caller must finish without recording a match or uploading.
    apply = [this](const std::string& text) {
        SnapshotApply r = ApplySnapshot(*store_, text);
        if (!r.applied) LogLine("snapshot: rejected, nothing changed: " + r.error);
        return r.applied;
    };
}

// Callbacks still held by the service share this flag and test it before they touch any member, so
// a late answer to a destroyed CloudSync does nothing.
CloudSync::~CloudSync() { *alive_ = false; }

// A request with a callback is queued in any case, since its caller waits for an outcome. A save
// already running has left the queue, so a new one asked for meanwhile is kept and picks up the
// later changes.
void CloudSync::Request(CloudIntent intent, std::function<void(const CloudOutcome&)> done) {
    // One upload waiting is enough: its snapshot is built when it runs.
    if (intent == CloudIntent::Save && !done)
        for (auto& q : queue_)
            if (q.intent == CloudIntent::Save && !q.done) return;
    queue_.push_back({intent, std::move(done)});
    Next();
}

// Starts the oldest request unless one is under way. The flag is raised before Run, so that a
// request made from inside a callback waits its turn instead of starting a second exchange.
void CloudSync::Next() {
    if (running_ || queue_.empty()) return;
    Item item = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    Run(std::move(item));
}

// Each path through a request has to end here, or running_ stays set and the queue stands still.
// The flag drops before the callback, so a request made in it can start at once; the Next below
// then finds the queue busy and returns.
void CloudSync::Finish(Item& item, CloudOutcome outcome) {
    running_ = false;
    if (item.done) item.done(outcome);
    Next();
}

// The hook comes first because the store's gold may lag behind the wallet in play, and the
// snapshot reads the store.
std::string CloudSync::LocalSnapshot() {
    if (beforeSnapshot) beforeSnapshot();
    return FormatSnapshot(SnapshotFromStore(*store_));
}

// Saves the common base for the next merge: a side counts as changed when it differs from this
// pair. Call it only with a text the cloud holds under that revision or one judged in step with
// it.
void CloudSync::Record(int64_t revision, const std::string& text) {
    keys::Set(*store_, keys::cloudRevision, static_cast<int32_t>(revision));
    keys::Set(*store_, keys::cloudSynced, text);
    store_->Flush();
}

// Keeps the losing side of a conflict and returns where, for the log. A failed write does not stop
// the merge; the text then goes to the log instead.
std::string CloudSync::Backup(const std::string& text, const char* whose) {
    if (backupDir_.empty()) return "(no data folder)";
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string base = backupDir_ + "/cloud-backup-" + std::to_string(now) + "-" + whose;
    std::string path = base + ".txt";
    // Names carry whole seconds, so a second backup of the same side within one second gets "-2",
    // the next "-3", and no earlier file is overwritten.
    for (int n = 2; std::filesystem::exists(path); ++n) path = base + "-" + std::to_string(n) + ".txt";
    std::ofstream out(path, std::ios::binary);
    out << text << "\n";
    if (!out) {
        LogLine("cloud: the other copy could not be kept in " + path + "; it was: " + text);
        return path + " (not written)";
    }
    return path;
}

// First half of a request: open, read, then Merge. It is also the way back in after an upload
// conflict, with the same item, so the queue stays held throughout.
void CloudSync::Run(Item item) {
    auto alive = alive_;
    games_->Open(CloudSaveSystem::m_saveName, [this, alive, item](SavedGameStatus s, SavedGameMetadata meta) mutable {
        if (!*alive) return;
        if (s != SavedGameStatus::Success) {
            LogLine(std::string("Error opening game: ") + StatusName(s));
            return Finish(item, {false, std::string("the cloud could not be reached: ") + StatusName(s)});
        }
        // With nothing in the cloud, a load is done and counts as a success, while a save or a
        // sync creates the first copy.
        if (!meta.exists) {
            LogLine("No data saved to the cloud yet...");
            if (item.intent == CloudIntent::Load) return Finish(item, {true, "no saved game in the cloud yet"});
            return Upload(std::move(item), meta);
        }
        games_->Read(meta, [this, alive, item, meta](SavedGameStatus rs, std::optional<std::string> bytes) mutable {
            if (!*alive) return;
            if (rs != SavedGameStatus::Success) {
                LogLine(std::string("Error reading game: ") + StatusName(rs));
                return Finish(item, {false, std::string("the saved game could not be read: ") + StatusName(rs)});
            }
            LogLine(std::string("SaveGameLoaded, success=") + StatusName(rs));
            // No bytes at all is treated like a game that does not exist yet; an empty text is a
            // different case, which Merge ends without a change.
            if (!bytes) {
                LogLine("No data saved to the cloud yet...");
                if (item.intent == CloudIntent::Load) return Finish(item, {true, "no saved game in the cloud yet"});
                return Upload(std::move(item), meta);
            }
            LogLine("Decoding cloud data from bytes.");
            Merge(std::move(item), meta, std::move(*bytes));
        });
    });
}

// Three-way merge: the cloud's text and the local snapshot are each held against the last recorded
// match, and the sides that moved choose the branch. Play time is consulted only when both did.
void CloudSync::Merge(Item item, SavedGameMetadata meta, std::string text) {
    if (text.empty()) {
        LogLine("Loaded save string doesn't have any content");
        return Finish(item, {true, "the cloud copy is empty; nothing changed", false, meta.revision});
    }
    // The cloud's text is outside input: refused whole, before anything is compared.
    SnapshotParse parsed = ParseSnapshot(text);
    if (!parsed.fields) {
        LogLine("cloud: the saved game was refused, nothing changed: " + parsed.error);
        return Finish(item, {false, "the cloud copy is damaged (" + parsed.error + "); nothing changed", true, meta.revision});
    }
    const std::string local = LocalSnapshot();
    const std::string synced = keys::Get(*store_, keys::cloudSynced);
    const int64_t syncedRevision = keys::Get(*store_, keys::cloudRevision);
    // Equal texts are recorded too, so that a revision raised by another device with the same
    // progress does not look like a change later.
    if (text == local) {
        Record(meta.revision, local);
        return Finish(item, {true, "in step with the cloud (revision " + std::to_string(meta.revision) + ")", false, meta.revision});
    }
    // Without a recorded match, a device with progress counts as changed and a fresh install does
    // not, so a new device can take the cloud's copy without a conflict.
    const bool localMoved = synced.empty() ? local != FreshSnapshot() : local != synced;
    // Both tests must hold. With revision 7 recorded and revision 9 found holding the same text,
    // the cloud has not moved.
    const bool cloudMoved = meta.revision != syncedRevision && text != synced;
    // The texts differ here, so this is reached only when the cloud's revision is still the
    // recorded one.
    if (!localMoved && !cloudMoved) {
        Record(meta.revision, local);
        return Finish(item, {true, "in step with the cloud", false, meta.revision});
    }
    // A load does not write to the cloud here, so the local changes stay unrecorded and count
    // again next time.
    if (localMoved && !cloudMoved) {
        if (item.intent == CloudIntent::Load)
            return Finish(item, {true, "nothing newer in the cloud; this device's changes go with the next upload", false, meta.revision});
        return Upload(std::move(item), meta);
    }
    // A plain save leaves the device's progress as it is here; replacing it is left to a load or a
    // sync.
    if (!localMoved && cloudMoved) {
        if (item.intent == CloudIntent::Save)
            return Finish(item, {true, "the cloud copy is newer; it is taken at the next sign-in", false, meta.revision});
        return Download(std::move(item), meta, text);
    }
    // Both moved: the copy played longer keeps its wallet; the items of both stay.
    const int64_t localPlayed = keys::Get(*store_, keys::playSeconds);
    // The comparison is strict, so a tie goes to the cloud: 3600 seconds on both sides takes the
    // branch below.
    if (localPlayed > meta.playedSeconds) {
        std::string kept = Backup(text, "cloud");
        LogLine("cloud: this device and the cloud both changed; this device was played longer and is kept, the cloud's copy is in " + kept);
        // Starts from the cloud's fields and swaps in this device's gold, field 0. With 500 gold
        // here and 300 there, the merged snapshot carries 500 and the cloud's items.
        SnapshotFields merged = *parsed.fields;
        merged[0] = ParseSnapshot(local).fields.value_or(SnapshotFields{})[0];
        // This must come before the upload, which builds its text afresh from the store and would
        // otherwise leave out the cloud's items.
        if (!apply(FormatSnapshot(merged))) return Finish(item, {false, "the cloud's items could not be added; nothing changed"});
        return Upload(std::move(item), meta);
    }
    // Written before Download, which changes the store this text was taken from.
    std::string kept = Backup(local, "device");
    LogLine("cloud: this device and the cloud both changed; the cloud's copy was played longer and is taken, this device's is in " + kept);
    Download(std::move(item), meta, text);
}

// Loads the cloud's text into the store, then either uploads the combined result or records the
// match. A refused text ends the request before play time or the recorded match is touched.
void CloudSync::Download(Item item, SavedGameMetadata meta, const std::string& text) {
    LogLine("Merging with existing game progress.");
    saveString = text;
    if (!apply(text)) return Finish(item, {false, "the cloud copy was refused; nothing changed", true, meta.revision});
    // Play time is only ever raised here: 1000 seconds against the cloud's 5000 becomes 5000. It
    // is done before a possible upload, which sends this value and would otherwise lower the
    // cloud's figure.
    if (keys::Get(*store_, keys::playSeconds) < meta.playedSeconds)
        keys::Set(*store_, keys::playSeconds, static_cast<int32_t>(std::min<int64_t>(meta.playedSeconds, INT32_MAX)));
    // Items only this device had are now on both sides only once they are uploaded.
    std::string after = LocalSnapshot();
    // A difference means the store still holds something the cloud lacks. A load stops short of
    // sending it.
    if (after != text && item.intent != CloudIntent::Load) return Upload(std::move(item), meta);
    // Matched against the cloud's copy: whatever this device holds beyond it still
    // counts as a change, for the next upload.
    Record(meta.revision, text);
    Finish(item, {true, "took the cloud's copy (revision " + std::to_string(meta.revision) + ")", false, meta.revision});
}

// The snapshot is taken now, not handed over from Merge, so it includes whatever apply has just
// added.
void CloudSync::Upload(Item item, SavedGameMetadata meta) {
    if (beforeSnapshot) beforeSnapshot();
    SnapshotFields fields = SnapshotFromStore(*store_);
    // "saveGold": the wallet the last snapshot carried.
    keys::Set(*store_, keys::saveGold, fields[0]);
    std::string text = FormatSnapshot(fields);
    SavedGameUpdate update;
    update.playedSeconds = keys::Get(*store_, keys::playSeconds);
    // The line a player sees for the save, such as "gold 250, played 1:02".
    update.description = "gold " + std::to_string(fields[0]) + ", played " + Played(update.playedSeconds);
    auto alive = alive_;
    // The sent text is captured because play goes on while the service works. Recording the
    // store's later state instead would hide those changes from the next merge.
    games_->Commit(meta, update, text, [this, alive, item, text](SavedGameStatus s, SavedGameMetadata written) mutable {
        if (!*alive) return;
        // The whole request runs again, since the metadata is stale and the other device's
        // progress must be merged first. Each conflict raises the count; once it stands at 2, a
        // further conflict ends as a failed upload.
        if (s == SavedGameStatus::Conflict && item.attempts < 2) {
            // Another device wrote first: look again at what the cloud holds now.
            ++item.attempts;
            return Run(std::move(item));
        }
        if (s != SavedGameStatus::Success) {
            LogLine(std::string("Error saving game: ") + StatusName(s));
            return Finish(item, {false, std::string("the upload failed: ") + StatusName(s)});
        }
        Record(written.revision, text);
        keys::Set(*store_, keys::Veilbrand_Save, written.description);
        LogLine("Game " + written.description + " written");
        Finish(item, {true, "uploaded (revision " + std::to_string(written.revision) + ")", false, written.revision});
    });
}

// --- the component ----------------------------------------------------------------------

Ref<CloudSaveSystem> CloudSaveSystem::instance_;

// Falls back to the scene's own component while none has registered itself. It creates nothing, so
// callers test for null.
CloudSaveSystem* CloudSaveSystem::MyInstance() {
    if (auto* c = instance_.get()) return c;
    return ActiveScene().Instance<CloudSaveSystem>();
}

// The first copy to wake stays for the run. A later one removes itself before it builds a
// CloudSync, so two queues do not work on the same store.
void CloudSaveSystem::Awake() {
    if (auto* other = instance_.get(); other && other != this) {
        ActiveScene().Destroy(&gameObject());
        return;
    }
    instance_ = this;
    // Detached from its parent first, because only top-level objects survive a scene change.
    if (gameObject().parent()) gameObject().SetParent(nullptr);
    gameObject().persistent = true;
    EnsureSync();
}

void CloudSaveSystem::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the copy that stays.
    if (instance_ == this) instance_ = nullptr;
}

// Builds the CloudSync for the current service and does so again when the host swaps the service.
// Resetting the old one drops its queue and silences its pending answers, so their callbacks do
// not run. Without a service sync_ is null.
void CloudSaveSystem::EnsureSync() {
    GamesService* games = Rt().services().games;
    if (sync_ && games == games_) return;
    games_ = games;
    sync_.reset();
    if (!games_) return;
    sync_ = std::make_unique<CloudSync>(Rt().store(), *games_, Rt().services().dataFolder);
    // While the menu runs its wallet keeper holds the gold; the snapshot takes it from there.
    sync_->beforeSnapshot = [] {
        if (auto* w = CoinsManager::MyInstance()) keys::Set(Rt().store(), keys::MyGold, w->scoreGold);
    };
    // Uses the scene's loader when there is one, otherwise a temporary one over the same store, so
    // a merge also works in scenes without it.
    sync_->apply = [](const std::string& text) {
        if (auto* data = SaveGameData::MyInstance()) return data->onLoadData(text);
        SaveGameData standalone(Rt().store());
        bool ok = standalone.onLoadData(text);
        // The wallet must take the loaded gold at once: the next snapshot copies scoreGold over
        // the stored gold, and an old value there would undo the download.
        if (ok)
            if (auto* w = CoinsManager::MyInstance()) w->scoreGold = keys::Get(Rt().store(), keys::MyGold);
        return ok;
    };
}

void CloudSaveSystem::Update() {
    if (instance_ != this) return;
    EnsureSync();
    // The time played, which settles a conflict between two devices; written each
    // whole second so the store is not touched every frame.
    unsavedPlay_ += Clock().unscaledDeltaTime;
    // The fraction is carried over: 0.7 s and then 0.6 s make 1.3, so 1 is added to the store and
    // 0.3 waits. A long frame adds several seconds at once.
    if (unsavedPlay_ >= 1.0) {
        int whole = static_cast<int>(unsavedPlay_);
        unsavedPlay_ -= whole;
        auto& store = Rt().store();
        keys::Set(store, keys::playSeconds, keys::Get(store, keys::playSeconds) + whole);
    }
}

bool CloudSaveSystem::Authenticated() const {
    auto* g = Rt().services().games;
    return g && g->Authenticated();
}

// Being signed in implies that a service exists, so sync_ is set after EnsureSync and needs no
// test here, unlike in the two methods below.
void CloudSaveSystem::SaveToCloud() {
    if (!Authenticated()) {
        LogLine("Not authenticated!");
        return;
    }
    EnsureSync();
    LogLine(std::string("Saving progress to the cloud... filename: ") + m_saveName);
    sync_->Request(CloudIntent::Save);
}

void CloudSaveSystem::LoadFromCloud() {
    EnsureSync();
    LogLine("Loading game progress from the cloud.");
    if (sync_) sync_->Request(CloudIntent::Load);
}

// Merges in both directions and keeps the outcome's text for the menu's status line, set before
// the caller's callback runs. Without a service nothing is queued and the callback is not called.
void CloudSaveSystem::SyncWithCloud(std::function<void(const CloudOutcome&)> done) {
    EnsureSync();
    if (!sync_) return;
    sync_->Request(CloudIntent::Sync, [ref = Ref<CloudSaveSystem>(this), done = std::move(done)](const CloudOutcome& o) {
        if (auto* self = ref.get()) self->lastOutcome = o.what;
        if (done) done(o);
    });
}

void CloudSaveSystem::showUI() {
    auto* g = Rt().services().games;
    if (!g || !g->HasSavedGameClient()) {
        LogLine("Save Game client is null...");
        return;
    }
    // Each opening by the player starts the count of closings afresh; OpenPicker itself must not
    // reset it, as it calls itself.
    pickerCancels_ = 0;
    OpenPicker();
}

void CloudSaveSystem::OpenPicker() {
    auto* g = Rt().services().games;
    if (!g) return;
    g->ShowSelectUI(g->UserName() + "'s saves", 3, true, true,
                    [ref = Ref<CloudSaveSystem>(this)](SelectUIStatus status, SavedGameMetadata game) {
                        CloudSaveSystem* self = ref.get();
                        if (!self) return;
                        if (status == SelectUIStatus::SavedGameSelected) {
                            // The chosen game is merged with this device's progress now.
                            if (game.exists) self->SyncWithCloud();
                            else self->SaveToCloud();
                            return;
                        }
                        // Closing the list once brings it back (the count goes from 0 to 1);
                        // closing it again makes 2 and ends it. Errors do not reopen it.
                        if (status == SelectUIStatus::UserClosedUI && ++self->pickerCancels_ < 2) {
                            self->OpenPicker();
                            return;
                        }
                        if (status != SelectUIStatus::UserClosedUI)
                            LogLine(std::string("cloud: the saved-game list failed: ") + StatusName(status));
                    });
}

// --- sign-in ----------------------------------------------------------------------------

SignInManager* SignInManager::MyInstance() { return ActiveScene().Instance<SignInManager>(); }

// Runs in each scene that has this component, while the service may still be signed in from an
// earlier one.
void SignInManager::Start() {
    auto* g = Rt().services().games;
    if (!g) return;
    if (g->Authenticated()) {
        // Signed in earlier in the run: the scene's own merge is all that is due.
        if (auto* cloud = CloudSaveSystem::MyInstance()) cloud->signIn = CloudSaveSystem::SignIn::SignedIn;
        HandlePostLogin();
        return;
    }
    SignIn();
}

void SignInManager::SignIn() {
    auto* g = Rt().services().games;
    if (!g) return;
    if (auto* cloud = CloudSaveSystem::MyInstance()) cloud->signIn = CloudSaveSystem::SignIn::SigningIn;
    g->Activate();
    // The answer may come after a scene change, so the manager is held by a Ref and the cloud
    // component is looked up anew.
    g->Authenticate([ref = Ref<SignInManager>(this), g](SignInStatus status) {
        // Static, so it is shared by the managers of all scenes in the run.
        static bool notConfiguredSaid = false;
        if (auto* cloud = CloudSaveSystem::MyInstance()) {
            cloud->signIn = status == SignInStatus::Success       ? CloudSaveSystem::SignIn::SignedIn
                            : status == SignInStatus::NotConfigured ? CloudSaveSystem::SignIn::NotSetUp
                                                                    : CloudSaveSystem::SignIn::Failed;
            cloud->signInProblem = StatusName(status);
        }
        if (status != SignInStatus::Success) {
            // Not set up is said once a run, not at every scene.
            if (status != SignInStatus::NotConfigured || !notConfiguredSaid)
                LogLine(std::string("Login Unsuccessful: ") + StatusName(status));
            if (status == SignInStatus::NotConfigured) notConfiguredSaid = true;
            return;
        }
        LogLine("Signed in to the cloud as " + g->UserName());
        if (auto* self = ref.get()) {
            ++self->signIns;
            self->HandlePostLogin();
        } else if (auto* cloud = CloudSaveSystem::MyInstance()) {
            // The scene that asked is gone; the merge is still due.
            cloud->SyncWithCloud();
        }
    });
}

// The work due after a sign-in, and also at the start of a scene that finds the player already
// signed in.
void SignInManager::HandlePostLogin() {
    auto& store = Rt().store();
    // A won map left since the last sign-in once meant "upload"; the merge now tells
    // by itself which side is newer, so the flag is only cleared.
    keys::Set(store, keys::isLoading, 0);
    if (auto* cloud = CloudSaveSystem::MyInstance()) cloud->SyncWithCloud();
    // The daily gift's button, where this scene has the gift screen.
    if (auto* gift = ActiveScene().Instance<DailyGiftHost>()) {
        // Looked up without MyInstance, which would create a handler where there is none; a
        // missing one counts as no gift to claim.
        auto* ads = ActiveScene().FindObjectOfType<AdsManager>();
        gift->AfterSignIn(ads && ads->giftCoins);
    }
}

// --- the menu's cloud corner -------------------------------------------------------------

void CloudPanel::Inspect(Inspector& in) {
    // Each name goes through a local string, because the inspector may replace it; writing it back
    // makes the reference follow.
    for (auto [key, ref] : {std::pair{"button", &button}, std::pair{"status", &status}}) {
        std::string n = ref->name();
        in.Field(key, n, RefKind::Widget);
        ref->SetName(n);
    }
}

void CloudPanel::Start() {
    if (auto* w = button.get()) w->onClick = [ref = Ref<CloudPanel>(this)] {
        if (auto* self = ref.get()) self->Clicked();
    };
}

// Builds the line from the sign-in state. Once signed in it shows the user's name, then
// "saving..." while any request is under way, a load included, or the last outcome on a second
// line.
std::string CloudPanel::StatusLine(bool setUpHint) {
    auto* cloud = CloudSaveSystem::MyInstance();
    auto* games = Rt().services().games;
    if (!cloud || !games) return "Cloud: not available";
    using S = CloudSaveSystem::SignIn;
    static const std::string notSetUp = "Cloud: not set up - progress stays on this device";
    // The settings are the ones `veilbrand save set` writes (see README).
    static const std::string howTo = notSetUp + "\nTo sync, set cloudUrl, cloudAccount and cloudToken";
    switch (cloud->signIn) {
    case S::NotTried:
    // The retry after a "not set up" keeps the hint up rather than flashing a sign-in.
    case S::SigningIn: return setUpHint ? howTo : "Cloud: signing in...";
    case S::NotSetUp: return setUpHint ? howTo : notSetUp;
    case S::Failed: return "Cloud: offline (" + cloud->signInProblem + ") - progress is kept here";
    case S::SignedIn: break;
    }
    std::string line = "Cloud: " + games->UserName();
    if (cloud->busy()) return line + " - saving...";
    return cloud->lastOutcome.empty() ? line : line + "\n" + cloud->lastOutcome;
}

void CloudPanel::Update() {
    auto* cloud = CloudSaveSystem::MyInstance();
    using S = CloudSaveSystem::SignIn;
    // The hint goes once an attempt has really been answered. While signing in it stays, so a
    // retry does not make the text jump.
    if (cloud && (cloud->signIn == S::SignedIn || cloud->signIn == S::Failed)) setUpHint_ = false;
    if (auto* w = status.get()) w->text = StatusLine(setUpHint_);
}

// Signed in, a click opens the saved-game list; otherwise it tries to sign in again. After "not
// set up" it does both things at once: shows the settings to fill in and retries.
void CloudPanel::Clicked() {
    auto* cloud = CloudSaveSystem::MyInstance();
    if (cloud && cloud->signIn == CloudSaveSystem::SignIn::NotSetUp) setUpHint_ = true;
    if (cloud && cloud->Authenticated()) {
        cloud->showUI();
        return;
    }
    if (auto* sign = SignInManager::MyInstance()) sign->SignIn();
}

void RegisterCloudComponents(ComponentRegistry& r) {
    r.Add<CloudSaveSystem>();
    r.Add<SignInManager>();
    r.Add<CloudPanel>();
}

}  // namespace vb
