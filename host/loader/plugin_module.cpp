// Loading a plug-in module the way the viewer does: by path, PlugInMain by
// name, set-up, handshake, then the phases the handshake registered. The
// file is loaded by the system's loader (loader.h); the calls run in frames
// of the kernel of the viewer that opened the module.
#include "host/loader/plugin_module.h"

#include "host/kernel/frames.h"
#include "host/loader/load_sequence.h"
#include "host/loader/loader.h"

namespace orvhost {

std::unique_ptr<PluginModule> PluginModule::open(const std::string& path, Kernel& kernel,
                                                 TableRegistry& registry, std::string* error) {
    NativeModule native;
    if (!LoadNativeModule(path, &native, error)) return nullptr;
    auto module = std::unique_ptr<PluginModule>(new PluginModule(kernel, registry));
    module->path_ = path;
    module->native_ = native.handle;
    module->instance_ = native.instance;
    module->main_ = native.main;
    if (module->main_ == nullptr) {
        *error = "the module has no PlugInMain";
        return nullptr;  // the destructor unloads it
    }
    module->extension_ = kernel.newExtensionId();
    return module;
}

std::unique_ptr<PluginModule> PluginModule::openLinked(const std::string& path, PlugInMainProc main,
                                                       Kernel& kernel, TableRegistry& registry,
                                                       std::string* error) {
    std::unique_ptr<PluginModule> module = open(path, kernel, registry, error);
    if (module) module->main_ = main;
    return module;
}

PluginModule::~PluginModule() {
    if (native_ != nullptr) UnloadNativeModule(native_);
}

PluginModule::MainResult PluginModule::callMain(std::uint32_t viewerVersion) {
    MainResult out;
    LoadRecord record{0, instance_};
    std::uint32_t agreed = 0;
    SetupProc setup = nullptr;
    std::optional<Bool16> result =
        CallPlugin(kernel_, main_, viewerVersion, &agreed, &setup, &record);
    out.finished = result.has_value();
    out.result = result.value_or(0);
    out.agreed = agreed;
    out.setup = setup;
    setup_ = setup;
    return out;
}

SetupRecord PluginModule::setupRecord() const {
    // The Kernel table handed over at set-up is the one of the handshake
    // version, whatever the registry offers by name.
    return SetupRecord{kHandshakeVersion, extension_,
                       registry_.builtinTable("Kernel", kHandshakeVersion), nullptr};
}

std::optional<Bool16> PluginModule::callSetup(std::uint32_t version, SetupRecord* record) {
    if (setup_ == nullptr) return std::nullopt;
    std::optional<Bool16> result = CallPlugin(kernel_, setup_, version, record);
    if (result && *result != 0) handshakeProc_ = record->handshake;
    return result;
}

std::optional<Bool16> PluginModule::callHandshake(std::uint32_t version, HandshakeRecord* record) {
    if (handshakeProc_ == nullptr) return std::nullopt;
    std::optional<Bool16> result = CallPlugin(
        kernel_, reinterpret_cast<orvanne::HandshakeProc>(handshakeProc_), version, record);
    if (result && *result != 0 && record != &handshake_) handshake_ = *record;
    return result;
}

bool PluginModule::load() { return LoadSequence(this).runThrough(LoadStep::kHandshake); }

namespace {

std::optional<Bool16> CallPhase(Kernel& kernel, HostCallback phase, ExtensionId extension,
                                const char* name) {
    if (phase == nullptr) return std::nullopt;
    if (kernel.wrapperOf(phase) != extension) {
        kernel.noteViolation(std::string("the ") + name +
                             " procedure reached the viewer unwrapped");
    }
    return CallPlugin(kernel, reinterpret_cast<PhaseProc>(phase));
}

}  // namespace

std::optional<Bool16> PluginModule::exportPhase() {
    return CallPhase(kernel_, handshake_.exportPhase, extension_, "export");
}
std::optional<Bool16> PluginModule::initPhase() {
    return CallPhase(kernel_, handshake_.initPhase, extension_, "initialization");
}
std::optional<Bool16> PluginModule::unloadPhase() {
    return CallPhase(kernel_, handshake_.unloadPhase, extension_, "unload");
}

}  // namespace orvhost
