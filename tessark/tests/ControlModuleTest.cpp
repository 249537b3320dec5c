// The control's module: registration of its classes and type library, the class factories,
// and the built library loaded and driven the way a host does it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/com/ClassFactory.h"
#include "platform/com/InprocServer.h"
#include "platform/store/Registry.h"
#include "tessark/CTessarkApp.h"
#include "tessark/CTessarkPropPage.h"
#include "tessark/IDatalinkDispatch.h"
#include "tessark/TessarkClassIds.h"
#include "tessark/VDatalinkObjects.h"
#include "tessark/tests/ControlFixture.h"

namespace {

using plat::com::ComPtr;
using plat::com::Dispatch;
using plat::com::Variant;
using plat::store::Hive;

// Tests of the module's entry points, with the database fixture beneath for those that need a
// control. Registration is checked by reading the registry back, not by trusting the return codes.
class ControlModule : public ControlFixture {
 protected:
  static std::optional<std::string> ClassValue(const std::string& path,
                                               const std::string& name = {}) {
    // An absent value gives nullopt and not an empty string, so the checks after unregistering can
    // tell a removed entry from one left blank. With no name given, the key's default value is
    // read.
    const auto value = plat::store::Registry::current().get_value(Hive::ClassesRoot, path, name);
    if (!value) return std::nullopt;
    return value->text();
  }
};

TEST_F(ControlModule, RegistersTheControlThePageAndTheTypeLibrary) {
  CTessarkApp& app = CTessarkApp::Get();
  // The path is only written into the registry; nothing is loaded from it in this test, so no
  // library has to stand there.
  ASSERT_EQ(app.RegisterServer("/opt/tessark/libtessark.so"), plat::kOk);
  const std::string control = "CLSID\\" + tessark_ids::kControlClass.to_string();
  EXPECT_EQ(ClassValue(control), "Tessark Control");
  EXPECT_EQ(ClassValue(control + "\\InprocServer32"), "/opt/tessark/libtessark.so");
  EXPECT_EQ(ClassValue(control + "\\InprocServer32", "ThreadingModel"), "Apartment");
  // The registry holds the flags as decimal text, so 0x20191 is expected as "131473".
  EXPECT_EQ(ClassValue(control + "\\MiscStatus\\1"), std::to_string(0x20191));
  EXPECT_EQ(ClassValue(control + "\\ToolboxBitmap32"), "/opt/tessark/libtessark.so, 2");
  EXPECT_EQ(ClassValue(control + "\\Version"), "1.0");
  EXPECT_EQ(plat::com::class_id_from_prog_id("TESSARK.TessarkCtrl.1"), tessark_ids::kControlClass);
  EXPECT_EQ(plat::com::class_id_from_prog_id("TESSARK.TessarkPropPage.1"),
            tessark_ids::kPropPageClass);
  EXPECT_EQ(ClassValue("CLSID\\" + tessark_ids::kPropPageClass.to_string()),
            "Tessark Property Page");
  const std::string library = "TypeLib\\" + tessark_ids::kTypeLibrary.to_string() + "\\1.0";
  EXPECT_EQ(ClassValue(library, "Name"), "TESSARKLib");
  EXPECT_EQ(ClassValue(library), "Tessark ActiveX Control module");

  ASSERT_EQ(app.UnregisterServer(), plat::kOk);
  // Unregistering must undo each kind of entry: the class, the program id and the type library are
  // looked up separately.
  EXPECT_FALSE(ClassValue(control).has_value());
  EXPECT_FALSE(plat::com::class_id_from_prog_id("TESSARK.TessarkPropPage.1").has_value());
  EXPECT_FALSE(ClassValue(library, "Name").has_value());
}

TEST_F(ControlModule, FactoriesMakeTheControlAndItsPage) {
  CTessarkApp& app = CTessarkApp::Get();
  app.InitInstance();
  void* out = nullptr;
  // The id is a real one of this module but names a type library, not a class, so no factory
  // exists for it.
  EXPECT_EQ(app.GetClassObject(&tessark_ids::kTypeLibrary, &plat::com::kIidClassFactory, &out),
            plat::kClassNotRegistered);
  EXPECT_EQ(app.GetClassObject(nullptr, &plat::com::kIidClassFactory, &out), plat::kBadPointer);

  plat::com::ClassFactory* factory = nullptr;
  ASSERT_EQ(app.GetClassObject(&tessark_ids::kPropPageClass, &plat::com::kIidClassFactory,
                               reinterpret_cast<void**>(&factory)),
            plat::kOk);
  ComPtr<plat::com::Unknown> page;
  ASSERT_EQ(factory->create_instance(nullptr, plat::com::kIidUnknown, page.put()), plat::kOk);
  // Released before the unload checks, so that the page is the only object that can still keep the
  // module in use.
  factory->release();
  // The cast is valid only because the factory asked for was the page's own. The plain pointer
  // does not keep the page alive, so it must not be used after page.reset() below.
  const auto* prop_page = static_cast<CTessarkPropPage*>(page.get());
  EXPECT_EQ(prop_page->GetClassID(), tessark_ids::kPropPageClass);
  EXPECT_EQ(prop_page->GetCaption(), "General");
  EXPECT_EQ(app.CanUnloadNow(), plat::kFalse) << "a page is alive";
  page.reset();
  EXPECT_EQ(app.CanUnloadNow(), plat::kOk);
  app.ExitInstance();
}

TEST_F(ControlModule, DispatchChecksItsCalls) {
  Open();
  int32_t id = 0;
  // Written in lower case on purpose: member names are found whatever their case, as automation
  // hosts expect.
  EXPECT_EQ(ctrl().get_id_of_name("createnode", id), plat::kOk);
  EXPECT_EQ(id, VTessarkCtrl::kDispCreateNode);
  std::vector<Variant> none;
  Variant result;
  // The three failures have separate codes: too few arguments, an id that belongs to no member,
  // and text that cannot be turned into the number the member takes.
  EXPECT_EQ(ctrl().invoke(VTessarkCtrl::kDispCreateNode, plat::com::dispatch_flags::kMethod, none,
                          &result),
            plat::kBadParameterCount);
  EXPECT_EQ(ctrl().invoke(9999, plat::com::dispatch_flags::kMethod, none, &result),
            plat::kMemberNotFound);
  std::vector<Variant> bad{Variant::from_text("seven")};
  EXPECT_EQ(ctrl().invoke(VTessarkCtrl::kDispSetActiveNode, plat::com::dispatch_flags::kMethod, bad,
                          &result),
            plat::kTypeMismatch);
  ASSERT_EQ(ctrl().invoke(VTessarkCtrl::kDispGetBuildNumber, plat::com::dispatch_flags::kMethod,
                          none, &result),
            plat::kOk);
  // The result is a 16-bit integer, whose range of -32768 to 32767 holds -10021. Its type is
  // checked too, since a host may read the value by it.
  EXPECT_EQ(result.type, plat::com::VarType::I2);
  EXPECT_EQ(result.integer, -10021);
}

#ifdef TESSARK_LIBRARY_PATH
// The library as a host meets it: registered through its own export, created by class id.
TEST_F(ControlModule, HostCreatesTheControlFromTheRegisteredLibrary) {
  {
    // RTLD_NOW makes missing symbols fail here and not at a later call. RTLD_LOCAL keeps the
    // library's symbols from serving libraries loaded afterwards.
    void* library = dlopen(TESSARK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto register_server =
        reinterpret_cast<plat::com::RegisterServerFn>(dlsym(library, "DllRegisterServer"));
    ASSERT_NE(register_server, nullptr);
    EXPECT_EQ(register_server(), plat::kOk);
    // The test's own handle is given up before the control is created, so the creation below has
    // to find the library through the registry.
    dlclose(library);
  }
  // The library registers the resolved path of its own file, so the build's path is made canonical
  // too before the two are compared.
  EXPECT_EQ(plat::com::server_path(tessark_ids::kControlClass),
            std::string(std::filesystem::canonical(TESSARK_LIBRARY_PATH)));

  ComPtr<Dispatch> control;
  ASSERT_EQ(plat::com::create_instance(tessark_ids::kControlClass, plat::com::kIidDispatch,
                                       control.put()),
            plat::kOk);
  int32_t id = 0;
  ASSERT_EQ(control->get_id_of_name("GetBuildNumber", id), plat::kOk);
  std::vector<Variant> none;
  Variant build;
  ASSERT_EQ(control->invoke(id, plat::com::dispatch_flags::kMethod, none, &build), plat::kOk);
  EXPECT_EQ(build.integer, -10021);
  // The call returns how many libraries it let go. It is 0 while the control lives and 1 after the
  // reset, which shows that the last reference is what holds the library.
  EXPECT_EQ(plat::com::free_unused_libraries(), 0u) << "a control is alive";
  control.reset();
  EXPECT_EQ(plat::com::free_unused_libraries(), 1u);
  EXPECT_EQ(plat::com::loaded_library_count(), 0u);
}

// A database's datalink is made only of a class registered as a datalink: any other registered
// class that a root file names is refused unmade.
TEST_F(ControlModule, DatalinksAreMadeOnlyOfClassesRegisteredAsDatalinks) {
  {
    void* library = dlopen(TESSARK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto register_server =
        reinterpret_cast<plat::com::RegisterServerFn>(dlsym(library, "DllRegisterServer"));
    ASSERT_EQ(register_server(), plat::kOk);
    dlclose(library);
  }
  EXPECT_EQ(tessark::CreateRegisteredDatalink("TESSARK.TessarkCtrl.1"), nullptr);
  EXPECT_EQ(CreateDatalinkObject("TESSARK.TessarkCtrl.1"), nullptr);
  // The refusal must come from the registration data alone. A count of 0 shows that the class was
  // turned down before its library was loaded, not after an object had been made and examined.
  EXPECT_EQ(plat::com::loaded_library_count(), 0u) << "nothing of the refused class was loaded";
  EXPECT_EQ(CreateDatalinkObject("No.Such.Class"), nullptr);

  // The class is the same one refused above, so the only thing that changes the outcome is this
  // registration.
  ASSERT_TRUE(tessark::RegisterDatalinkClass(tessark_ids::kControlClass));
  EXPECT_TRUE(tessark::IsDatalinkClass(tessark_ids::kControlClass));
  {
    // The scope ends the object before the library is freed at the end; a live object would keep
    // it loaded and the count there would be 0.
    std::unique_ptr<IDatalinkDispatch> object = CreateDatalinkObject("TESSARK.TessarkCtrl.1");
    ASSERT_NE(object, nullptr);
    int32_t id = 0;
    EXPECT_TRUE(object->ResolveName("GetBuildNumber", id));
    // The registration decides only whether the object is made. Which members it has shows up name
    // by name: the control knows GetBuildNumber but has no SetUpDB, so callers must check each
    // ResolveName.
    EXPECT_FALSE(object->ResolveName("SetUpDB", id));
  }
  ASSERT_TRUE(tessark::UnregisterDatalinkClass(tessark_ids::kControlClass));
  EXPECT_FALSE(tessark::IsDatalinkClass(tessark_ids::kControlClass));
  EXPECT_EQ(plat::com::free_unused_libraries(), 1u);
}
#endif

}  // namespace
