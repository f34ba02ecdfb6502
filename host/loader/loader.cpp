// Loading a plug-in module the way the viewer does: by path, PlugInMain by
// name, set-up, handshake, then the phases the handshake registered.
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "host/host.h"
#include "host/loader/load_sequence.h"
#if !defined(_WIN32)
#include "standin/module_address.h"
#endif

namespace orvhost {

// Each early return drops the unique_ptr, so a module that fails to open leaves nothing in
// modules_. The pointer handed back is borrowed: modules_ owns the object, and since it holds
// unique_ptrs, the address stays good as the list grows, until closeModule erases it.
PluginModule* Host::openModule(const std::string& path) {
    // Cleared first so that a reason left by an earlier failure is not read as this one's.
    loadError_.clear();
    // A plain new, because the constructor is private and open to Host as a friend, which
    // std::make_unique is not.
    auto module = std::unique_ptr<PluginModule>(new PluginModule());
    module->path_ = path;
#if defined(_WIN32)
    HMODULE native = LoadLibraryA(path.c_str());
    if (native == nullptr) {
        loadError_ = "LoadLibrary failed with error " + std::to_string(GetLastError());
        return nullptr;
    }
    // Stored before PlugInMain is looked up, since the destructor unloads by native_ alone.
    module->native_ = native;
    module->instance_ = native;
    module->main_ = reinterpret_cast<PlugInMainProc>(
        reinterpret_cast<void*>(GetProcAddress(native, "PlugInMain")));
#else
    // RTLD_NOW makes an unresolved function fail here, with a reason, instead of at its first
    // call. RTLD_LOCAL keeps one module's symbols from resolving references in modules loaded
    // later.
    void* native = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (native == nullptr) {
        const char* error = dlerror();
        loadError_ = error != nullptr ? error : "dlopen failed";
        return nullptr;
    }
    module->native_ = native;
    void* entry = dlsym(native, "PlugInMain");
    module->main_ = reinterpret_cast<PlugInMainProc>(entry);
    // A module is known by the address it is loaded at, as on Windows, the
    // same answer the plug-in's platform stand-in gives.
    module->instance_ = lumiver::platform::ModuleOfAddress(entry);
#endif
    if (module->main_ == nullptr) {
        loadError_ = "the module has no PlugInMain";
        return nullptr;  // the destructor unloads it
    }
    module->extension_ = newExtensionId();
    modules_.push_back(std::move(module));
    return modules_.back().get();
}

// Erasing the entry destroys the PluginModule, which unloads the library, so the pointer and each
// procedure taken from the module are dead afterwards. A pointer that is not in the list is
// ignored.
void Host::closeModule(PluginModule* module) {
    for (auto it = modules_.begin(); it != modules_.end(); ++it) {
        if (it->get() == module) {
            modules_.erase(it);
            return;
        }
    }
}

PluginModule::~PluginModule() {
    if (native_ == nullptr) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(native_));
#else
    dlclose(native_);
#endif
}

// A result of 0 can mean a refusal or an escaped failure; `finished` tells the two apart. setup_
// takes what PlugInMain wrote whatever it answered, so check the result before going on to
// callSetup.
PluginModule::MainResult PluginModule::callMain(std::uint32_t viewerVersion) {
    MainResult out;
    LoadRecord record{0, instance_};
    std::uint32_t agreed = 0;
    SetupProc setup = nullptr;
    std::optional<Bool16> result = CallPlugin(main_, viewerVersion, &agreed, &setup, &record);
    out.finished = result.has_value();
    out.result = result.value_or(0);
    out.agreed = agreed;
    out.setup = setup;
    setup_ = setup;
    return out;
}

SetupRecord PluginModule::setupRecord() const {
    Host& host = Host::current();
    // The Kernel table handed over at set-up is the one of the handshake
    // version, whatever the registry offers by name.
    return SetupRecord{kHandshakeVersion, extension_,
                       host.builtinTable("Kernel", kHandshakeVersion), nullptr};
}

std::optional<Bool16> PluginModule::callSetup(std::uint32_t version, SetupRecord* record) {
    if (setup_ == nullptr) return std::nullopt;
    std::optional<Bool16> result = CallPlugin(setup_, version, record);
    // Kept only after a non-zero answer. After a refused first set-up handshakeProc_ is still
    // null, and callHandshake gives nothing without calling into the module. `record` must not be
    // null, as it is read here.
    if (result && *result != 0) handshakeProc_ = record->handshake;
    return result;
}

std::optional<Bool16> PluginModule::callHandshake(std::uint32_t version, HandshakeRecord* record) {
    if (handshakeProc_ == nullptr) return std::nullopt;
    std::optional<Bool16> result =
        CallPlugin(reinterpret_cast<orvanne::HandshakeProc>(handshakeProc_), version, record);
    // A refused handshake leaves the earlier handshake_ in place, so the phases do not see a
    // half-filled record. The address test skips copying the record onto itself.
    if (result && *result != 0 && record != &handshake_) handshake_ = *record;
    return result;
}

bool PluginModule::load() { return LoadSequence(this).runThrough(LoadStep::kHandshake); }

namespace {

// Gives nothing both for a phase the handshake left null and for a failure that escaped. A
// procedure that is not wrapped for this extension is noted as a violation but still called.
std::optional<Bool16> CallPhase(HostCallback phase, ExtensionId extension, const char* name) {
    Host& host = Host::current();
    if (phase == nullptr) return std::nullopt;
    if (host.wrapperOf(phase) != extension) {
        host.noteViolation(std::string("the ") + name + " procedure reached the viewer unwrapped");
    }
    return CallPlugin(reinterpret_cast<PhaseProc>(phase));
}

}  // namespace

std::optional<Bool16> PluginModule::exportPhase() {
    return CallPhase(handshake_.exportPhase, extension_, "export");
}
std::optional<Bool16> PluginModule::initPhase() {
    return CallPhase(handshake_.initPhase, extension_, "initialization");
}
std::optional<Bool16> PluginModule::unloadPhase() {
    return CallPhase(handshake_.unloadPhase, extension_, "unload");
}

}  // namespace orvhost
