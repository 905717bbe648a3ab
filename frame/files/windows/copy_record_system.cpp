#include "frame/files/copy_record_system.h"

#include "oslib/windows/wide_names.h"

#include <aclapi.h>
#include <cerrno>
#include <io.h>
#include <memory>
#include <vector>
#include <windows.h>

namespace frame::files::system {

namespace {

// The user this process runs as, and the owner it gives what it creates (the same, or the
// Administrators group in an elevated run): a SID each, read once from the process's token.
struct Accounts {
    std::vector<unsigned char> user;
    std::vector<unsigned char> owner;
};

std::vector<unsigned char> tokenPart(HANDLE token, TOKEN_INFORMATION_CLASS part) {
    DWORD size = 0;
    GetTokenInformation(token, part, nullptr, 0, &size);
    std::vector<unsigned char> data(size);
    if (size == 0 || GetTokenInformation(token, part, data.data(), size, &size) == 0) {
        return {};
    }
    const PSID sid = part == TokenUser ? reinterpret_cast<TOKEN_USER*>(data.data())->User.Sid
                                       : reinterpret_cast<TOKEN_OWNER*>(data.data())->Owner;
    const auto* first = static_cast<const unsigned char*>(sid);
    return {first, first + GetLengthSid(sid)};
}

const Accounts& accounts() {
    static const Accounts mine = [] {
        Accounts found;
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) != 0) {
            found.user = tokenPart(token, TokenUser);
            found.owner = tokenPart(token, TokenOwner);
            CloseHandle(token);
        }
        return found;
    }();
    return mine;
}

bool isSid(PSID sid, const std::vector<unsigned char>& account) {
    return !account.empty() && sid != nullptr && IsValidSid(sid) != 0 &&
           EqualSid(sid, const_cast<unsigned char*>(account.data())) != 0;
}

bool isMine(PSID sid) {
    return isSid(sid, accounts().user) || isSid(sid, accounts().owner);
}

// The system's own accounts, which may write anything anyway.
bool isTheSystems(PSID sid) {
    return IsWellKnownSid(sid, WinLocalSystemSid) != 0 ||
           IsWellKnownSid(sid, WinBuiltinAdministratorsSid) != 0;
}

struct LocalFree {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

// Whether the object's owner is this user and its access list lets nobody else change it.
bool ownedAndPrivate(HANDLE object, bool checkList) {
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &list, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const std::unique_ptr<void, LocalFree> release(descriptor);
    if (!isMine(owner)) {
        return false;
    }
    if (!checkList) {
        return true;
    }
    // No list at all lets everyone in.
    if (list == nullptr) {
        return false;
    }
    constexpr DWORD changing = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA |
                               WRITE_DAC | WRITE_OWNER | DELETE;
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (GetAce(list, index, &entry) == 0) {
            return false;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) {
            continue;
        }
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        const PSID who = &allowed->SidStart;
        if ((allowed->Mask & changing) != 0 && !isMine(who) && !isTheSystems(who)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isPrivate(int descriptor) {
    return ownedAndPrivate(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), true);
}

bool isOwnPlainFile(const QByteArray& native) {
    const HANDLE entry = CreateFileW(
        oslib::windows::wide_path(native.toStdString()).c_str(),
        READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (entry == INVALID_HANDLE_VALUE) {
        return false;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    std::uint64_t size = 0;
    const bool plain =
        GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &tag, sizeof tag) != 0 &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
        oslib::windows::is_regular_file(entry, size) && ownedAndPrivate(entry, false);
    CloseHandle(entry);
    return plain;
}

// The file's own list, inheriting nothing from its folder: this user alone, with every right.
// The staged file's handle was opened to write, not to change the list: a second handle on the
// same file does that.
int makePrivate(int descriptor) {
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    const std::vector<unsigned char>& user = accounts().user;
    if (user.empty()) {
        return EACCES;
    }
    EXPLICIT_ACCESS_W access{};
    access.grfAccessPermissions = FILE_ALL_ACCESS;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(const_cast<unsigned char*>(user.data()));
    PACL list = nullptr;
    if (const DWORD failure = SetEntriesInAclW(1, &access, nullptr, &list);
        failure != ERROR_SUCCESS) {
        return oslib::windows::errno_of(failure);
    }
    const std::unique_ptr<void, LocalFree> release(list);
    const HANDLE changer = ReOpenFile(file, WRITE_DAC | READ_CONTROL,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (changer == INVALID_HANDLE_VALUE) {
        return oslib::windows::last_errno();
    }
    const DWORD failure = SetSecurityInfo(
        changer, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
        nullptr, nullptr, list, nullptr);
    CloseHandle(changer);
    return failure == ERROR_SUCCESS ? 0 : oslib::windows::errno_of(failure);
}

} // namespace frame::files::system
