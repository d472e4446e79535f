#pragma once
// The cloud saved game "Veilbrand_Save": sign-in, and the merge of the device's
// progress snapshot with the cloud copy.
//
// The copy carries a revision (one more at every accepted write) and the time played.
// The device remembers the revision and the snapshot it last matched ("cloudRevision",
// "cloudSynced"), so each side can tell whether it has moved since:
//   - only the device moved (gold earned or spent offline, an item bought): upload;
//   - only the cloud moved (another device played): download, which replaces the wallet
//     and adds the items;
//   - both moved: the copy with more play time wins the wallet, the other is kept in
//     the data folder as "cloud-backup-*.txt", and the items of both are kept;
//   - a write over a revision that is no longer the cloud's is refused by the server
//     and the merge runs again, so two devices never overwrite each other blindly.
// Requests run one at a time, in order, each with its own intent; nothing is changed
// on the device by a request that fails, and a damaged cloud copy is refused whole.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/services.hpp"
#include "platform/store.hpp"
#include "progression/service_hooks.hpp"

namespace vb {

enum class CloudIntent {
    Save,  // upload what changed here (an item bought, a map started, a prize)
    Load,  // take what changed in the cloud
    Sync,  // both: the sign-in's merge
};

struct CloudOutcome {
    bool ok = false;
    std::string what;  // one line for the player or the log
    bool refused = false;  // the cloud copy was damaged and left alone
    int64_t revision = 0;  // the cloud's revision afterwards, when known
};

// The merge, without a scene: the cloud save component and `veilbrand cloud` run it.
class CloudSync {
public:
    CloudSync(SettingsStore& store, GamesService& games, std::string backupDir);
    ~CloudSync();
    void Request(CloudIntent intent, std::function<void(const CloudOutcome&)> done = {});
    bool busy() const { return running_ || !queue_.empty(); }

    // Runs before each snapshot is built (the menu's wallet keeper writes its gold).
    std::function<void()> beforeSnapshot;
    // Applies a downloaded snapshot; by default straight to the store.
    std::function<bool(const std::string&)> apply;
    std::string saveString;  // the last snapshot text downloaded

private:
    struct Item {
        CloudIntent intent;
        std::function<void(const CloudOutcome&)> done;
        int attempts = 0;
    };
    SettingsStore* store_;
    GamesService* games_;
    std::string backupDir_;
    std::deque<Item> queue_;
    bool running_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    void Next();
    void Run(Item item);
    void Merge(Item item, SavedGameMetadata meta, std::string text);
    void Download(Item item, SavedGameMetadata meta, const std::string& text);
    void Upload(Item item, SavedGameMetadata meta);
    void Finish(Item& item, CloudOutcome outcome);
    std::string LocalSnapshot();
    void Record(int64_t revision, const std::string& text);
    std::string Backup(const std::string& text, const char* whose);
};

class CloudSaveSystem : public CloudSaveHost {
public:
    VB_COMPONENT(CloudSaveSystem)
    // The instance of the run (it survives scene changes: an upload asked for just
    // before a map loads still finishes), or the first one in the scene.
    static CloudSaveSystem* MyInstance();
    static constexpr const char* m_saveName = "Veilbrand_Save";

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void SaveToCloud() override;
    void LoadFromCloud();
    // The sign-in's merge (upload what is newer here, download what is newer there).
    void SyncWithCloud(std::function<void(const CloudOutcome&)> done = {});
    // The saved-game picker: after a cancel it opens once more; a second cancel or an
    // error ends it. Choosing the saved game merges it now.
    void showUI();
    bool Authenticated() const;

    std::string saveString() const { return sync_ ? sync_->saveString : std::string(); }
    bool busy() const { return sync_ && sync_->busy(); }

    // What the player is told of the cloud (the menu's status line).
    enum class SignIn { NotTried, NotSetUp, SigningIn, Failed, SignedIn };
    SignIn signIn = SignIn::NotTried;
    std::string signInProblem;  // the status's name after a failed sign-in
    std::string lastOutcome;    // what the last request did

private:
    static Ref<CloudSaveSystem> instance_;
    std::unique_ptr<CloudSync> sync_;
    GamesService* games_ = nullptr;
    double unsavedPlay_ = 0;
    int pickerCancels_ = 0;
    void EnsureSync();
    void OpenPicker();
};

class SignInManager : public Behaviour {
public:
    VB_COMPONENT(SignInManager)
    static SignInManager* MyInstance();
    void Start() override;
    // Signs in with the settings (again, after a failure) and merges.
    void SignIn();
    void HandlePostLogin();
    int signIns = 0;  // successful sign-ins of this component
};

// The menu's cloud corner: a status line, and a button that opens the saved-game
// list when signed in, or signs in again when not (and, when the cloud is not set up,
// tells how to set it up).
class CloudPanel : public Behaviour {
public:
    VB_COMPONENT(CloudPanel)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void Clicked();
    WidgetRef button, status;
    // With `setUpHint`, a cloud that is not set up also says how to set it up: the
    // player pressed the button and asked for more than the plain state.
    static std::string StatusLine(bool setUpHint = false);

private:
    bool setUpHint_ = false;
};

void RegisterCloudComponents(ComponentRegistry& r);

}  // namespace vb
