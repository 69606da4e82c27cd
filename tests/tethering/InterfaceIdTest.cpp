// Every interface identifier the Mobile Hotspot backend declares, against its published spelling; and every
// generic instance against the identifier the system derives from its type signature (a name-based UUID,
// version 5, over SHA-1). A wrong identifier builds and runs, and is only ever answered E_NOINTERFACE by
// the real system, so nothing else would catch it.
#include "Sha1.h"
#include "platform/tethering/iids.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace pondwick::tethering {
namespace {

// One table row: the name used in failure messages, the identifier the backend declares, and its
// published text form.
struct Spelled {
    const char* name;
    GUID declared;
    const char* published;
};

TEST(TetheringInterfaceIds, MatchTheirPublishedSpelling) {
    const Spelled table[] = {
        {"TetheringManagerStatics", iid::TetheringManagerStatics, "3ebcbacc-f8c3-405c-9964-70a1eeabe194"},
        {"TetheringManagerStatics2", iid::TetheringManagerStatics2, "5b235412-35f0-49e7-9b08-16d278fbaa42"},
        {"TetheringManagerStatics4", iid::TetheringManagerStatics4, "b3b9f9d0-ebff-46a4-a847-d663d8b0977e"},
        {"TetheringManager", iid::TetheringManager, "d45a8da0-0e86-4d98-8ba4-dd70d4b764d3"},
        {"TetheringClientManager", iid::TetheringClientManager, "91b14016-8dca-4225-bbed-eef8b8d718d7"},
        {"TetheringClient", iid::TetheringClient, "709d254c-595f-4847-bb30-646935542918"},
        {"AccessPointConfiguration", iid::AccessPointConfiguration, "0bcc0284-412e-403d-acc6-b757e34774a4"},
        {"TetheringOperationResult", iid::TetheringOperationResult, "ebd203a1-01ba-476d-b4b3-bf3d12c8f80c"},
        {"NetworkInformationStatics", iid::NetworkInformationStatics, "5074f851-950d-4165-9c15-365619481eea"},
        {"ConnectionProfile", iid::ConnectionProfile, "71ba143c-598e-49d0-84eb-8febaedcc195"},
        {"HostName", iid::HostName, "bf8ecaad-ed96-49a7-9084-d416cae88dcb"},
        {"AsyncInfo", iid::AsyncInfo, "00000036-0000-0000-c000-000000000046"},
        {"AsyncAction", iid::AsyncAction, "5a648006-843a-4da9-865b-9d26e5dfad7b"},
        {"AsyncActionCompletedHandler", iid::AsyncActionCompletedHandler,
         "a4ed5c81-76c9-40bd-8be6-b1d90fb20ae7"},
        {"AgileObject", iid::AgileObject, "94ea2b94-e9cc-49e0-c0ff-ee64ca8f5b90"},
        {"AsyncOperationOfTetheringResult", iid::AsyncOperationOfTetheringResult,
         "601b30ed-9b7f-54b6-b61b-24a09bc56304"},
        {"AsyncOperationCompletedHandlerOfTetheringResult",
         iid::AsyncOperationCompletedHandlerOfTetheringResult, "a936b927-7537-59c6-89de-33f36a9725ab"},
        {"VectorViewOfTetheringClient", iid::VectorViewOfTetheringClient,
         "e21d6797-4ef6-553f-b7f9-5ed74bcebd7e"},
        {"VectorViewOfHostName", iid::VectorViewOfHostName, "f4706ab1-55a3-5270-afb2-732988fe8227"},
    };
    for (const Spelled& row : table) {
        const std::optional<GUID> published = GuidFromString(row.published);
        // A row whose published text does not parse stops the test here, before it is
        // dereferenced.
        ASSERT_TRUE(published.has_value()) << row.name;
        // Compared as strings, so a failure prints both identifiers in readable form.
        EXPECT_EQ(GuidToString(row.declared), GuidToString(*published)) << row.name;
    }
}

// The namespace every generic instance's identifier is hashed in, in network byte order.
constexpr std::array<std::uint8_t, 16> kGenericNamespace{0x11, 0xf4, 0x7a, 0xd5, 0x7b, 0x73, 0x42, 0xc0,
                                                         0xab, 0xae, 0x87, 0x8b, 0x1e, 0x16, 0xad, 0xee};

// Builds a name-based version 5 UUID: SHA-1 over the namespace bytes followed by the signature's
// bytes, of which the first 16 digest bytes become the identifier.
GUID IdentifierOfSignature(const std::string& signature) {
    std::string bytes(kGenericNamespace.begin(), kGenericNamespace.end());
    bytes += signature;
    std::array<std::uint8_t, 20> digest{};
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_TRUE(testing::Sha1(bytes, digest));
    // Puts version 5 in the high nibble of byte 6 and keeps its low nibble.
    digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0f) | 0x50);
    // Sets the two top bits of byte 8 to 10, the RFC 4122 variant.
    digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3f) | 0x80);
    GUID id{};
    // The digest is in network byte order, so Data1 to Data3 are read big-endian. Digest bytes 12
    // 34 56 78 give Data1 0x12345678, whatever the host's order.
    id.Data1 = (DWORD{digest[0]} << 24) | (DWORD{digest[1]} << 16) | (DWORD{digest[2]} << 8) | digest[3];
    id.Data2 = static_cast<WORD>((digest[4] << 8) | digest[5]);
    id.Data3 = static_cast<WORD>((digest[6] << 8) | digest[7]);
    for (int i = 0; i < 8; ++i) {
        // Data4 is a byte array and is copied as it stands.
        id.Data4[i] = digest[8 + i];
    }
    return id;
}

// The generics' own identifiers, written lower-case as the signature grammar requires.
#define ASYNC_OPERATION "{9fc2b0bb-e446-44e2-aa61-9cab8f636af2}"
#define ASYNC_OPERATION_HANDLER "{fcdcf02c-e5d8-4478-915a-4d90b74b83a5}"
#define VECTOR_VIEW "{bbe1fa4c-b0e3-4583-baef-1f1b2e483e56}"
// A runtime class is written as rc(its full name;its default interface). Here that interface is
// the one TetheringOperationResult has in the first table.
#define RESULT_CLASS                                                                                         \
    "rc(Windows.Networking.NetworkOperators.NetworkOperatorTetheringOperationResult;"                        \
    "{ebd203a1-01ba-476d-b4b3-bf3d12c8f80c})"

// One row: the name for failure messages, the identifier expected, and the type signature it must
// be hashed from.
struct Hashed {
    const char* name;
    GUID expected;
    const char* signature;
};

TEST(TetheringInterfaceIds, GenericInstancesAreTheHashOfTheirSignature) {
    // Published identifiers of well-known instances; if these come out right, a mismatch in the
    // rows below points at a declared identifier and not at the algorithm.
    const std::optional<GUID> asyncOfBoolean = GuidFromString("cdb5efb3-5788-509d-9be1-71ccb8a3362a");
    const std::optional<GUID> vectorOfString = GuidFromString("2f13c006-a03a-5f69-b090-75a43e33423e");
    // Checked before the rows dereference them.
    ASSERT_TRUE(asyncOfBoolean && vectorOfString);
    // The adjacent string literals and macros join into one signature; b1 is the grammar's name
    // for Boolean and string for String.
    const Hashed table[] = {
        // Published instances the algorithm must reproduce before it is trusted with ours.
        {"IAsyncOperation<Boolean>", *asyncOfBoolean, "pinterface(" ASYNC_OPERATION ";b1)"},
        {"IVectorView<String>", *vectorOfString, "pinterface(" VECTOR_VIEW ";string)"},
        {"AsyncOperationOfTetheringResult", iid::AsyncOperationOfTetheringResult,
         "pinterface(" ASYNC_OPERATION ";" RESULT_CLASS ")"},
        {"AsyncOperationCompletedHandlerOfTetheringResult",
         iid::AsyncOperationCompletedHandlerOfTetheringResult,
         "pinterface(" ASYNC_OPERATION_HANDLER ";" RESULT_CLASS ")"},
        {"VectorViewOfTetheringClient", iid::VectorViewOfTetheringClient,
         "pinterface(" VECTOR_VIEW ";rc(Windows.Networking.NetworkOperators.NetworkOperatorTetheringClient;"
         "{709d254c-595f-4847-bb30-646935542918}))"},
        {"VectorViewOfHostName", iid::VectorViewOfHostName,
         "pinterface(" VECTOR_VIEW
         ";rc(Windows.Networking.HostName;{bf8ecaad-ed96-49a7-9084-d416cae88dcb}))"},
    };
    for (const Hashed& row : table) {
        // Each row's signature is hashed and compared as text, so the failing row's name is
        // printed with both identifiers.
        EXPECT_EQ(GuidToString(IdentifierOfSignature(row.signature)), GuidToString(row.expected)) << row.name;
    }
}

} // namespace
} // namespace pondwick::tethering
