// The component runtime: identifiers, counted objects and their factories, dispatch tables,
// and the registration and loading of in-process servers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/InprocServer.h"
#include "platform/com/Ptr.h"
#include "platform/store/Registry.h"
#include "platform/testkit/Fixture.h"

namespace {

using namespace plat;
using namespace plat::com;

// The small fields and bytes need zero padding in the text, and the letters show the case of the
// digits.
constexpr Guid kSomeClass{0x1234ABCD, 0x0102, 0xA0B0, {1, 2, 3, 4, 5, 6, 7, 0xFF}};

// The refused texts each break one rule of parse(): an empty text, no braces, one digit too few, a
// wrong separator, and a G among the digits of the last group.
TEST(Guid, FormatsAndParsesTheRegistryForm) {
  EXPECT_EQ(kSomeClass.to_string(), "{1234ABCD-0102-A0B0-0102-0304050607FF}");
  EXPECT_EQ(Guid::parse("{1234abcd-0102-a0b0-0102-0304050607ff}"), kSomeClass);
  EXPECT_EQ(Guid::parse(kIidDispatch.to_string()), kIidDispatch);
  for (const char* bad :
       {"", "1234ABCD-0102-A0B0-0102-0304050607FF", "{1234ABCD-0102-A0B0-0102-030405060FF}",
        "{1234ABCD+0102-A0B0-0102-0304050607FF}", "{1234ABCD-0102-A0B0-0102-030405060GFF}"}) {
    EXPECT_FALSE(Guid::parse(bad).has_value()) << bad;
  }
}

// An object that counts its own lives.
class Counted : public RefCounted<Unknown> {
 public:
  // The counter is held by reference and must outlive the object. It goes up here and down in the
  // destructor, so a nonzero value after the last release shows a leak.
  explicit Counted(int& alive) : alive_(alive) { ++alive_; }
  ~Counted() override { --alive_; }
  HResult query_interface(const Guid& iid, void** out) override {
    if (iid != kIidUnknown) {
      *out = nullptr;
      return kNoInterface;
    }
    // The caller receives a counted reference. On a new object this raises the count from 0 to 1,
    // so a single release destroys it.
    add_ref();
    *out = static_cast<Unknown*>(this);
    return kOk;
  }

 private:
  int& alive_;
};

TEST(ObjectFactory, MakesCountedObjectsAndDropsOnesWithoutTheInterface) {
  int alive = 0;
  ModuleLock lock;
  ObjectFactory factory(
      kSomeClass, [&alive]() -> Unknown* { return new Counted(alive); }, lock);

  ComPtr<Unknown> object;
  // put() passes the address of the held pointer, so the counted reference is adopted without a
  // second add_ref.
  ASSERT_EQ(factory.create_instance(nullptr, kIidUnknown, object.put()), kOk);
  EXPECT_EQ(alive, 1);
  {
    // Copying raises the count to 2 on the same object; leaving the block brings it back to 1, and
    // the object lives on.
    ComPtr<Unknown> copy = object;
    EXPECT_EQ(alive, 1);
  }
  object.reset();
  EXPECT_EQ(alive, 0) << "the last release destroys the object";

  // Starts non-null so that the check below proves the failed call cleared it.
  void* out = &alive;
  EXPECT_EQ(factory.create_instance(nullptr, kIidDispatch, &out), kNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(alive, 0) << "an object without the interface is not leaked";
  // This object is on the stack with a count of 0, so one add_ref paired with a release would
  // delete it. The factory has to refuse it without counting it.
  Counted outer_object(alive);
  EXPECT_EQ(factory.create_instance(&outer_object, kIidUnknown, &out), kNoAggregation);

  EXPECT_FALSE(lock.in_use());
  // With no objects of the factory left, the server lock alone must keep the module in use until
  // the matching call with false.
  factory.lock_server(true);
  EXPECT_TRUE(lock.in_use());
  factory.lock_server(false);
  EXPECT_FALSE(lock.in_use());
}

TEST(DispatchTable, RoutesByIdAndChecksArguments) {
  DispatchTable table;
  table.add(
      {7, "Twice", 1, dispatch_flags::kMethod, [](std::vector<Variant>& args, HResult& status) {
         // args[0] needs no size check, because the table refuses calls whose argument count is
         // not the 1 declared above.
         const auto n = args[0].to_int();
         if (!n) {
           // The returned variant is only a filler here; the caller of invoke() sees the status.
           status = kTypeMismatch;
           return Variant{};
         }
         return Variant::from_int(*n * 2);
       }});
  int32_t id = 0;
  // The member was added as "Twice", so this also shows that case is ignored.
  EXPECT_EQ(table.get_id_of_name("twice", id), kOk);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(table.get_id_of_name("Thrice", id), kUnknownName);

  // A text argument is accepted where a number is wanted: to_int() reads "21" as 21, and the
  // handler doubles it to 42.
  std::vector<Variant> args{Variant::from_text("21")};
  Variant result;
  ASSERT_EQ(table.invoke(7, dispatch_flags::kMethod, args, &result), kOk);
  EXPECT_EQ(result.to_int(), 42);
  std::vector<Variant> none;
  EXPECT_EQ(table.invoke(7, dispatch_flags::kMethod, none, &result), kBadParameterCount);
  std::vector<Variant> text{Variant::from_text("many")};
  EXPECT_EQ(table.invoke(7, dispatch_flags::kMethod, text, &result), kTypeMismatch);
  // The argument count is right for member 7, so the unknown id is the only reason to fail.
  EXPECT_EQ(table.invoke(8, dispatch_flags::kMethod, args, &result), kMemberNotFound);
}

TEST(Variant, ConvertsBetweenTheKindsCallersPass) {
  EXPECT_EQ(Variant::from_bool(true).integer, -1);
  EXPECT_EQ(Variant::from_text("TRUE").to_bool(), true);
  EXPECT_EQ(Variant::from_int(0).to_bool(), false);
  EXPECT_EQ(Variant::from_int(-5).to_text(), "-5");
  // A number followed by other characters is refused as a whole, not read as 12.
  EXPECT_FALSE(Variant::from_text("12x").to_int().has_value());
  EXPECT_FALSE(Variant{}.to_text().has_value());
  // The code is stored in `integer`, yet to_int() refuses it, so an error cannot pass for an
  // ordinary number.
  EXPECT_FALSE(Variant::from_error(kFail).to_int().has_value());
}

class InprocServer : public testkit::Fixture {
 protected:
  // Leaves is_control false and the threading model at its default, so none of the control keys
  // are written.
  static ServerClass Plain(const Guid& class_id, std::string prog_id, std::string path) {
    ServerClass server;
    server.class_id = class_id;
    server.prog_id = std::move(prog_id);
    server.type_name = "Sample";
    server.library_path = std::move(path);
    return server;
  }
};

TEST_F(InprocServer, RegistersAndUnregistersAControlClass) {
  store::Registry& registry = store::Registry::current();
  ServerClass control;
  control.class_id = kSomeClass;
  control.prog_id = "SAMPLE.SampleCtrl.1";
  control.type_name = "Sample Control";
  control.library_path = "/opt/sample/libsample.so";
  control.is_control = true;
  control.toolbox_bitmap = 2;
  control.misc_status = 0x20191;
  // Serves here just as a second identifier that differs from the class id.
  control.type_library = kIidDispatch;
  control.type_library_version = "1.0";
  ASSERT_TRUE(register_class(control));

  const std::string key = "CLSID\\" + kSomeClass.to_string();
  EXPECT_EQ(server_path(kSomeClass), "/opt/sample/libsample.so");
  EXPECT_EQ(class_id_from_prog_id("SAMPLE.SampleCtrl.1"), kSomeClass);
  EXPECT_EQ(
      registry.get_value(store::Hive::ClassesRoot, key + "\\InprocServer32", "ThreadingModel")
          ->text(),
      "Apartment");
  // The flags are stored in decimal: 0x20191 is 131072 + 401 = 131473.
  EXPECT_EQ(registry.get_value(store::Hive::ClassesRoot, key + "\\MiscStatus\\1", "")->text(),
            "131473");
  EXPECT_TRUE(registry.key_exists(store::Hive::ClassesRoot, key + "\\Control"));

  ASSERT_TRUE(unregister_class(kSomeClass, "SAMPLE.SampleCtrl.1"));
  EXPECT_EQ(server_path(kSomeClass), "");
  EXPECT_FALSE(class_id_from_prog_id("SAMPLE.SampleCtrl.1").has_value());
  // The second call finds no class key and no ProgID entry that names the class, so it deletes
  // nothing and still reports success.
  EXPECT_TRUE(unregister_class(kSomeClass, "SAMPLE.SampleCtrl.1")) << "twice is harmless";
}

TEST_F(InprocServer, KeepsAProgIdThatAnotherClassTookOver) {
  ServerClass first = Plain(kSomeClass, "SAMPLE.Shared", "/x.so");
  ServerClass second = first;
  second.class_id = kIidDispatch;
  ASSERT_TRUE(register_class(first));
  // Both classes use the same ProgID, so this overwrites its CLSID entry with the second class id.
  // Unregistering the first class then finds a foreign id there and leaves the ProgID alone.
  ASSERT_TRUE(register_class(second));
  ASSERT_TRUE(unregister_class(kSomeClass, "SAMPLE.Shared"));
  EXPECT_EQ(class_id_from_prog_id("SAMPLE.Shared"), kIidDispatch);
}

TEST_F(InprocServer, TypeLibraryKeysComeAndGo) {
  store::Registry& registry = store::Registry::current();
  // The fields are, in order, the id, name, version, path and help text.
  ASSERT_TRUE(register_type_library(
      {kSomeClass, "SAMPLELib", "1.0", "/opt/sample/libsample.so", "Sample module"}));
  const std::string key = "TypeLib\\" + kSomeClass.to_string() + "\\1.0";
  EXPECT_EQ(registry.get_value(store::Hive::ClassesRoot, key, "Name")->text(), "SAMPLELib");
  EXPECT_EQ(registry.get_value(store::Hive::ClassesRoot, key + "\\0\\linux", "")->text(),
            "/opt/sample/libsample.so");
  ASSERT_TRUE(unregister_type_library(kSomeClass, "1.0"));
  // Looks at the library's key, not the version's: with its only version removed, the parent must
  // go too.
  EXPECT_FALSE(registry.key_exists(store::Hive::ClassesRoot, "TypeLib\\" + kSomeClass.to_string()));
}

TEST_F(InprocServer, CreateInstance_RefusesWhatIsNoRegisteredServer) {
  // Any non-null start value will do; it shows that a refused call sets the pointer to null.
  void* out = this;
  EXPECT_EQ(create_instance(kSomeClass, kIidUnknown, &out), kClassNotRegistered);
  EXPECT_EQ(out, nullptr);

  // A library that loads but offers no class objects, and one that is not there.
  const std::string libc_path = module_path_of(reinterpret_cast<const void*>(&::strlen));
  ASSERT_FALSE(libc_path.empty());
  // The first path passes dlopen and fails at the export look-up, the second fails in dlopen
  // itself; callers get the same result for both.
  for (const std::string& path : {libc_path, std::string("/nonexistent/libnothing.so")}) {
    // The second round overwrites the path under the same class key. The empty ProgID means that
    // no name keys are written.
    ASSERT_TRUE(register_class(Plain(kSomeClass, "", path)));
    EXPECT_EQ(create_instance(kSomeClass, kIidUnknown, &out), kClassNotRegistered) << path;
  }
  // The class is still registered here, but the null pointer is refused before the registry is
  // read.
  EXPECT_EQ(create_instance(kSomeClass, kIidUnknown, nullptr), kBadPointer);
}

}  // namespace
