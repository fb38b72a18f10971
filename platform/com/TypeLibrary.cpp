// ITypeLib and ITypeInfo answering from a static description.
#include "platform/com/TypeLibrary.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComLibrary.h"
#include "platform/com/SingleInterfaceObject.h"

#include <QString>
#include <QStringList>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace com {
namespace {

// References to other types: an index of the library's own types, the table
// view of its dual interface at that index, or a standard type.
constexpr HREFTYPE kTableView = 0x1000;
// Serves ITypeLib and ITypeInfo from a static TypeLibDescription. libraryOf builds one TypeLibImpl
// per description address on first use and keeps it in a static map that the shown code never
// erases. Each TypeLibImpl owns one TypeInfoImpl per type, and for each dual dispatch type a
// second one that presents its table view. References between types are HREFTYPE values: an index
// of the library's own types, kTableView plus an index, or kStandard plus an index into the stdole
// library of IUnknown and IDispatch. refOf builds these from names and resolve turns them back
// into type infos. Every descriptor handed out is one calloc block, which the matching Release
// method frees.
constexpr HREFTYPE kStandard = 0x2000;
// kNoType is also an index of -1 read as unsigned, which GetRefTypeOfImplType and GetRefTypeInfo
// take to mean the table view of a dual interface.
constexpr HREFTYPE kNoType = 0xFFFFFFFF;
// The byte size of one virtual table slot, used for table sizes, member offsets and the reported
// instance size.
constexpr std::uint16_t kSlot = sizeof(void *);

bool sameName(const char16_t *a, const OLECHAR *b)
{
    // The comparison ignores case, and a null on either side never matches.
    return a && b && QString::fromUtf16(a).compare(QString::fromUtf16(b), Qt::CaseInsensitive) == 0;
}

void setText(BSTR *out, const char16_t *text)
{
    // A null out pointer means the caller does not want this value; a null text yields a null
    // BSTR.
    if (out)
        *out = text ? SysAllocString(text) : nullptr;
}

class TypeLibImpl;

// Kept for the life of the module: the reference count only tells the holders apart.
class TypeInfoImpl final : public SingleInterfaceObject<ITypeInfo, IID_ITypeInfo, false> {
public:
    // lib_ is held by reference, since the library owns this object; index_ selects the TypeEntry,
    // and tableView_ chooses the table view of a dual interface over its dispatch view.
    TypeInfoImpl(TypeLibImpl &lib, std::uint32_t index, bool tableView) : lib_(lib), index_(index), tableView_(tableView) {}

    HRESULT GetTypeAttr(TYPEATTR **attr) override;
    HRESULT GetTypeComp(ITypeComp **comp) override
    {
        // Binding names for a compiler is not offered.
        if (comp)
            *comp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetFuncDesc(std::uint32_t index, FUNCDESC **desc) override;
    HRESULT GetVarDesc(std::uint32_t index, VARDESC **desc) override;
    HRESULT GetNames(MEMBERID id, BSTR *names, std::uint32_t maxNames, std::uint32_t *count) override;
    HRESULT GetRefTypeOfImplType(std::uint32_t index, HREFTYPE *ref) override;
    HRESULT GetImplTypeFlags(std::uint32_t index, std::int32_t *flags) override;
    HRESULT GetIDsOfNames(OLECHAR **names, std::uint32_t count, MEMBERID *ids) override;
    HRESULT Invoke(void *instance, MEMBERID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *excep, std::uint32_t *argErr) override;
    HRESULT GetDocumentation(MEMBERID id, BSTR *name, BSTR *doc, std::uint32_t *helpContext, BSTR *helpFile) override;
    HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR *dll, BSTR *name, std::uint16_t *ordinal) override
    {
        // Only module types have entry points; a library of classes has none.
        setText(dll, nullptr);
        setText(name, nullptr);
        if (ordinal)
            *ordinal = 0;
        return TYPE_E_BADMODULEKIND;
    }
    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo **info) override;
    HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void **address) override
    {
        if (address)
            *address = nullptr;
        return TYPE_E_BADMODULEKIND;
    }
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override;
    HRESULT GetMops(MEMBERID, BSTR *mops) override
    {
        // Automation types carry no marshalling opcodes.
        if (!mops)
            return E_INVALIDARG;
        *mops = nullptr;
        return S_OK;
    }
    HRESULT GetContainingTypeLib(ITypeLib **lib, std::uint32_t *index) override;
    // Each descriptor is a single calloc block, so one free releases the record together with its
    // parameters, chained types or value.
    void ReleaseTypeAttr(TYPEATTR *attr) override { std::free(attr); }
    void ReleaseFuncDesc(FUNCDESC *desc) override { std::free(desc); }
    void ReleaseVarDesc(VARDESC *desc) override { std::free(desc); }

private:
    const TypeEntry &entry() const;
    // Both views of a dual type answer true here; tableView_ tells them apart.
    bool dual() const { return entry().kind == TKIND_DISPATCH && (entry().flags & TYPEFLAG_FDUAL); }
    std::size_t memberCount() const { return entry().members ? entry().members->count : 0; }
    const DispMember *member(MEMBERID id) const
    {
        return entry().members ? findMember(*entry().members, id) : nullptr;
    }
    const EnumConst *constant(MEMBERID id) const
    {
        // The subtraction is unsigned: an id below the base wraps to a large index, but the id
        // check rejects it first. For example, id 0x40000002 selects constant 2.
        const auto i = std::uint32_t(id - kEnumConstMemberId);
        return id >= kEnumConstMemberId && i < entry().constCount ? &entry().consts[i] : nullptr;
    }
    void fillType(TYPEDESC &out, const ElemType &type, TYPEDESC *&chain) const;

    TypeLibImpl &lib_;
    std::uint32_t index_;
    bool tableView_;
};

// The vectors infos_ and tableViews_ each hold one slot per type, so an index means the same type
// in both. A slot in tableViews_ is null unless its type is a dual dispatch interface.
class TypeLibImpl final : public SingleInterfaceObject<ITypeLib, IID_ITypeLib, false> {
public:
    explicit TypeLibImpl(const TypeLibDescription &description) : desc(description)
    {
        for (std::uint32_t i = 0; i < desc.count; ++i) {
            infos_.push_back(std::make_unique<TypeInfoImpl>(*this, i, false));
            const TypeEntry &t = desc.types[i];
            tableViews_.push_back(t.kind == TKIND_DISPATCH && (t.flags & TYPEFLAG_FDUAL)
                                      ? std::make_unique<TypeInfoImpl>(*this, i, true)
                                      : nullptr);
        }
    }

    std::uint32_t GetTypeInfoCount() override { return std::uint32_t(desc.count); }
    HRESULT GetTypeInfo(std::uint32_t index, ITypeInfo **info) override
    {
        if (!info)
            return E_INVALIDARG;
        *info = nullptr;
        if (index >= desc.count)
            return TYPE_E_ELEMENTNOTFOUND;
        *info = hand(infos_[index].get());
        return S_OK;
    }
    HRESULT GetTypeInfoType(std::uint32_t index, TYPEKIND *kind) override
    {
        if (!kind)
            return E_INVALIDARG;
        if (index >= desc.count)
            return TYPE_E_ELEMENTNOTFOUND;
        *kind = desc.types[index].kind;
        return S_OK;
    }
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo **info) override
    {
        if (!info)
            return E_INVALIDARG;
        *info = nullptr;
        // Types without a guid are skipped, and the first match wins.
        for (std::uint32_t i = 0; i < desc.count; ++i)
            if (desc.types[i].guid && *desc.types[i].guid == guid) {
                *info = hand(infos_[i].get());
                return S_OK;
            }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetLibAttr(TLIBATTR **attr) override
    {
        if (!attr)
            return E_INVALIDARG;
        *attr = static_cast<TLIBATTR *>(std::calloc(1, sizeof(TLIBATTR)));
        if (!*attr)
            return E_OUTOFMEMORY;
        (*attr)->guid = *desc.libid;
        (*attr)->lcid = desc.lcid;
        (*attr)->syskind = SYS_WIN32;
        (*attr)->wMajorVerNum = desc.major;
        (*attr)->wMinorVerNum = desc.minor;
        return S_OK;
    }
    HRESULT GetTypeComp(ITypeComp **comp) override
    {
        if (comp)
            *comp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetDocumentation(std::int32_t index, BSTR *name, BSTR *doc, std::uint32_t *helpContext,
                             BSTR *helpFile) override
    {
        // Index -1 is the library itself and 0 to count-1 are its types; the help file is the
        // library's in every case.
        if (index < -1 || index >= std::int32_t(desc.count))
            return TYPE_E_ELEMENTNOTFOUND;
        setText(name, index == -1 ? desc.name : desc.types[index].name);
        setText(doc, index == -1 ? desc.help : desc.types[index].help);
        if (helpContext)
            *helpContext = 0;
        setText(helpFile, desc.helpFile);
        return S_OK;
    }
    HRESULT IsName(OLECHAR *name, ULONG, std::int32_t *found) override
    {
        if (!name || !found)
            return E_INVALIDARG;
        *found = 0;
        // Visits every type, member and constant name. After the first match, later names are
        // ignored.
        forEachName([&](const char16_t *known, std::uint32_t, MEMBERID) {
            if (*found || !sameName(known, name))
                return;
            *found = 1;
            // The caller's buffer gets the name as the library spells it.
            const QString spelled = QString::fromUtf16(known);
            // The name is overwritten only when its length matches, so the caller's buffer is
            // never overrun, and only the case of letters can change.
            if (spelled.size() == QString::fromUtf16(name).size())
                std::copy(spelled.utf16(), spelled.utf16() + spelled.size(), name);
        });
        return S_OK;
    }
    HRESULT FindName(OLECHAR *name, ULONG, ITypeInfo **infos, MEMBERID *ids, std::uint16_t *found) override
    {
        if (!name || !infos || !ids || !found)
            return E_INVALIDARG;
        // *found gives the room on entry and the number of matches on exit. Each match adds a
        // reference to its type info, and a match on a type name reports MEMBERID_NIL.
        const std::uint16_t room = *found;
        std::uint16_t n = 0;
        forEachName([&](const char16_t *known, std::uint32_t type, MEMBERID id) {
            if (n < room && sameName(known, name)) {
                infos[n] = hand(infos_[type].get());
                ids[n++] = id;
            }
        });
        *found = n;
        return S_OK;
    }
    void ReleaseTLibAttr(TLIBATTR *attr) override { std::free(attr); }

    ITypeInfo *hand(ITypeInfo *info)
    {
        info->AddRef();
        return info;
    }
    // A type by name: the library's own first, then the standard ones.
    HREFTYPE refOf(const char16_t *name) const
    {
        // The library's own types are searched first, so a local type named IDispatch hides the
        // standard one.
        for (std::uint32_t i = 0; i < desc.count; ++i)
            if (sameName(desc.types[i].name, name))
                return i;
        // The standard library does not search itself again. Its results get the kStandard bit, so
        // IDispatch referred to from another library becomes 0x2001.
        if (this != standard())
            if (const HREFTYPE ref = standard()->refOf(name); ref != kNoType)
                return kStandard | ref;
        return kNoType;
    }
    ITypeInfo *resolve(HREFTYPE ref)
    {
        if (ref == kNoType)
            return nullptr;
        // Strips kStandard and resolves the rest in stdole; the standard library itself has no
        // standard references to follow.
        if (ref & kStandard)
            return this == standard() ? nullptr : standard()->resolve(ref & ~kStandard);
        // Strips kTableView: 0x1003 is the table view of type 3, and it resolves to null unless
        // type 3 is dual.
        const std::uint32_t i = ref & ~kTableView;
        if (i >= desc.count)
            return nullptr;
        ITypeInfo *info = (ref & kTableView) ? tableViews_[i].get() : infos_[i].get();
        return info ? hand(info) : nullptr;
    }
    static TypeLibImpl *standard();

    // This refers to the caller's description, which must outlive the library; libraryOf keys the
    // library by the description's address.
    const TypeLibDescription &desc;

private:
    // Every type name and member name with its type's index and member id.
    template <class F> void forEachName(F visit)
    {
        for (std::uint32_t i = 0; i < desc.count; ++i) {
            const TypeEntry &t = desc.types[i];
            visit(t.name, i, MEMBERID_NIL);
            for (std::size_t m = 0; t.members && m < t.members->count; ++m)
                visit(t.members->members[m].name, i, t.members->members[m].id);
            for (std::size_t c = 0; c < t.constCount; ++c)
                visit(t.consts[c].name, i, kEnumConstMemberId + MEMBERID(c));
        }
    }

    std::vector<std::unique_ptr<TypeInfoImpl>> infos_;
    std::vector<std::unique_ptr<TypeInfoImpl>> tableViews_;
};

// The standard interfaces are described by name, identity and table size only.
const TypeImpl kUnknownBase[] = {{u"IUnknown", 0}};
// These types have no members, so firstSlot is each table's full size: 3 for IUnknown, and 7 for
// IDispatch, whose base is IUnknown.
const TypeEntry kStandardTypes[] = {
    {.kind = TKIND_INTERFACE, .name = u"IUnknown", .guid = &IID_IUnknown, .firstSlot = 3},
    {.kind = TKIND_INTERFACE, .name = u"IDispatch", .guid = &IID_IDispatch, .flags = TYPEFLAG_FDISPATCHABLE,
     .firstSlot = 7, .impls = kUnknownBase, .implCount = 1},
};
// The standard library is stdole version 2.0 with locale 0.
const TypeLibDescription kStandardLib{u"stdole", &LIBID_stdole, 2, 0, 0, u"OLE Automation", nullptr, kStandardTypes,
                                      std::size(kStandardTypes)};

std::mutex libsLock;

TypeLibImpl *libraryOf(const TypeLibDescription &description)
{
    // Libraries are keyed by description address, so two equal descriptions at different addresses
    // get separate libraries. The lock covers both lookup and creation, so concurrent first uses
    // build only one library.
    static std::map<const TypeLibDescription *, std::unique_ptr<TypeLibImpl>> libs;
    std::lock_guard guard(libsLock);
    auto &lib = libs[&description];
    if (!lib)
        lib = std::make_unique<TypeLibImpl>(description);
    return lib.get();
}

TypeLibImpl *TypeLibImpl::standard() { return libraryOf(kStandardLib); }

const TypeEntry &TypeInfoImpl::entry() const { return lib_.desc.types[index_]; }

HRESULT TypeInfoImpl::GetTypeAttr(TYPEATTR **attr)
{
    if (!attr)
        return E_INVALIDARG;
    // calloc zeroes every field not set below. On allocation failure, *attr is null.
    auto *a = static_cast<TYPEATTR *>(std::calloc(1, sizeof(TYPEATTR)));
    *attr = a;
    if (!a)
        return E_OUTOFMEMORY;
    const TypeEntry &t = entry();
    a->guid = t.guid ? *t.guid : GUID_NULL;
    a->lcid = lib_.desc.lcid;
    a->memidConstructor = MEMBERID_NIL;
    a->memidDestructor = MEMBERID_NIL;
    // The table view reports TKIND_INTERFACE even though its entry is a dispatch type.
    a->typekind = tableView_ ? TKIND_INTERFACE : t.kind;
    a->wMajorVerNum = lib_.desc.major;
    a->wMinorVerNum = lib_.desc.minor;
    a->wTypeFlags = t.flags;
    a->cbSizeInstance = kSlot;
    a->cbAlignment = alignof(void *);
    a->tdescAlias.vt = VT_EMPTY;
    switch (t.kind) {
    case TKIND_DISPATCH:
    case TKIND_INTERFACE:
        a->cFuncs = std::uint16_t(memberCount());
        a->cImplTypes = std::uint16_t(t.implCount);
        // Through IDispatch only the dispatch table is reached; the table view has all slots.
        a->cbSizeVft = std::uint16_t((t.kind == TKIND_INTERFACE || tableView_ ? t.firstSlot + memberCount() : 7) * kSlot);
        // Only the dispatch view of a dual type drops TYPEFLAG_FOLEAUTOMATION; the table view
        // keeps it.
        if (!tableView_ && dual())
            a->wTypeFlags &= ~TYPEFLAG_FOLEAUTOMATION;
        break;
    case TKIND_ENUM:
        a->cVars = std::uint16_t(t.constCount);
        a->cbSizeInstance = sizeof(LONG);
        a->cbAlignment = alignof(LONG);
        break;
    case TKIND_COCLASS:
        a->cImplTypes = std::uint16_t(t.implCount);
        break;
    default:
        break;
    }
    return S_OK;
}

void TypeInfoImpl::fillType(TYPEDESC &out, const ElemType &type, TYPEDESC *&chain) const
{
    // Each pointer level takes the next free TYPEDESC from chain and links it in. For example, two
    // pointers to VT_BSTR give out = VT_PTR, chain[0] = VT_PTR and chain[1] = VT_BSTR, and chain
    // advances by 2.
    TYPEDESC *at = &out;
    for (int p = 0; p < type.pointers; ++p) {
        at->vt = VT_PTR;
        at->lptdesc = chain;
        at = chain++;
    }
    at->vt = type.vt;
    if (type.vt == VT_USERDEFINED)
        at->hreftype = lib_.refOf(type.userType);
}

HRESULT TypeInfoImpl::GetFuncDesc(std::uint32_t index, FUNCDESC **desc)
{
    if (!desc)
        return E_INVALIDARG;
    *desc = nullptr;
    if (index >= memberCount())
        return TYPE_E_ELEMENTNOTFOUND;
    const DispMember &m = entry().members->members[index];
    // m.types holds the inArgs input types followed by the result type when hasResult is set.
    std::vector<ElemType> params(m.types, m.types + m.inArgs);
    std::vector<std::uint16_t> paramFlags(m.inArgs, PARAMFLAG_FIN);
    // The table view returns HRESULT and passes the result as its last parameter;
    // the dispatch view returns the result itself (a dual interface's method
    // without one returns nothing, an event its HRESULT).
    ElemType result{VT_HRESULT, 0, nullptr};
    if (tableView_) {
        if (m.hasResult) {
            params.push_back(m.types[m.inArgs]);
            paramFlags.push_back(PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
        }
    } else if (m.hasResult) {
        result = m.types[m.inArgs];
        // The stored result type is the out-parameter's pointer type, so one pointer level is
        // dropped. A pointer to VT_I4 becomes a plain VT_I4 return.
        --result.pointers;
    } else if (dual()) {
        result = {VT_VOID, 0, nullptr};
    }
    // Reserves one TYPEDESC for each pointer level of every parameter and of the result, which is
    // all fillType consumes from chain.
    std::size_t chained = result.pointers;
    for (const ElemType &p : params)
        chained += p.pointers;
    // One block, freed by ReleaseFuncDesc: the record, its parameters, their pointed-to types.
    const std::size_t paramBytes = params.size() * sizeof(ELEMDESC);
    auto *block = static_cast<char *>(std::calloc(1, sizeof(FUNCDESC) + paramBytes + chained * sizeof(TYPEDESC)));
    if (!block)
        return E_OUTOFMEMORY;
    // The block holds the FUNCDESC, then paramBytes of ELEMDESC, then the chained TYPEDESCs, in
    // that order.
    auto *f = reinterpret_cast<FUNCDESC *>(block);
    auto *elems = reinterpret_cast<ELEMDESC *>(block + sizeof(FUNCDESC));
    auto *chain = reinterpret_cast<TYPEDESC *>(block + sizeof(FUNCDESC) + paramBytes);
    f->memid = m.id;
    f->lprgelemdescParam = params.empty() ? nullptr : elems;
    f->funckind = tableView_ ? FUNC_PUREVIRTUAL : FUNC_DISPATCH;
    // Only a property get is told apart; every other member reports INVOKE_FUNC.
    f->invkind = (m.flags & DISPATCH_PROPERTYGET) ? INVOKE_PROPERTYGET : INVOKE_FUNC;
    f->callconv = CC_STDCALL;
    f->cParams = std::int16_t(params.size());
    // The table offset counts the slots before the member. With firstSlot 7 and index 2 it is
    // 9*kSlot; the dispatch view has no table offset.
    f->oVft = tableView_ ? std::int16_t((entry().firstSlot + index) * kSlot) : 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        fillType(elems[i].tdesc, params[i], chain);
        elems[i].paramdesc.wParamFlags = paramFlags[i];
    }
    // The result is filled last, after the parameters have used their chain entries.
    fillType(f->elemdescFunc.tdesc, result, chain);
    *desc = f;
    return S_OK;
}

HRESULT TypeInfoImpl::GetVarDesc(std::uint32_t index, VARDESC **desc)
{
    if (!desc)
        return E_INVALIDARG;
    *desc = nullptr;
    if (index >= entry().constCount)
        return TYPE_E_ELEMENTNOTFOUND;
    // The VARIANT holding the constant's value sits right after the VARDESC in the same block.
    auto *block = static_cast<char *>(std::calloc(1, sizeof(VARDESC) + sizeof(VARIANT)));
    if (!block)
        return E_OUTOFMEMORY;
    auto *v = reinterpret_cast<VARDESC *>(block);
    auto *value = reinterpret_cast<VARIANT *>(block + sizeof(VARDESC));
    value->vt = VT_I4;
    value->lVal = entry().consts[index].value;
    v->memid = kEnumConstMemberId + MEMBERID(index);
    v->lpvarValue = value;
    v->elemdescVar.tdesc.vt = VT_I4;
    v->varkind = VAR_CONST;
    *desc = v;
    return S_OK;
}

HRESULT TypeInfoImpl::GetNames(MEMBERID id, BSTR *names, std::uint32_t maxNames, std::uint32_t *count)
{
    if (!names || !count)
        return E_INVALIDARG;
    *count = 0;
    QStringList all;
    // The member's name comes first, followed by its parameter names. A constant has only its own
    // name.
    if (const DispMember *m = member(id))
        all = QStringList{QString::fromUtf16(m->name)} + paramNames(*m);
    else if (const EnumConst *c = constant(id))
        all = QStringList{QString::fromUtf16(c->name)};
    else
        return TYPE_E_ELEMENTNOTFOUND;
    for (const QString &name : all) {
        // Reaching maxNames ends the list early and still returns S_OK.
        if (*count == maxNames)
            break;
        names[(*count)++] = bstrFromQString(name);
    }
    return S_OK;
}

HRESULT TypeInfoImpl::GetRefTypeOfImplType(std::uint32_t index, HREFTYPE *ref)
{
    if (!ref)
        return E_INVALIDARG;
    // -1 on a dual interface's dispatch view: its table view.
    if (index == kNoType && dual() && !tableView_) {
        *ref = kTableView | index_;
        return S_OK;
    }
    if (index >= entry().implCount)
        return TYPE_E_ELEMENTNOTFOUND;
    *ref = lib_.refOf(entry().impls[index].type);
    return *ref == kNoType ? TYPE_E_ELEMENTNOTFOUND : S_OK;
}

HRESULT TypeInfoImpl::GetImplTypeFlags(std::uint32_t index, std::int32_t *flags)
{
    if (!flags)
        return E_INVALIDARG;
    if (index >= entry().implCount)
        return TYPE_E_ELEMENTNOTFOUND;
    *flags = entry().impls[index].flags;
    return S_OK;
}

HRESULT TypeInfoImpl::GetIDsOfNames(OLECHAR **names, std::uint32_t count, MEMBERID *ids)
{
    if (!names || !ids)
        return E_INVALIDARG;
    // Types with members pass the lookup to dispGetIDsOfNames. Otherwise only the first name is
    // matched against the constants, because constants have no parameter names.
    if (entry().members)
        return dispGetIDsOfNames(*entry().members, names, count, ids);
    for (std::uint32_t i = 0; i < count; ++i)
        ids[i] = MEMBERID_NIL;
    for (std::size_t c = 0; count > 0 && c < entry().constCount; ++c)
        if (sameName(entry().consts[c].name, names[0])) {
            ids[0] = kEnumConstMemberId + MEMBERID(c);
            // A later name can never match, so a count above 1 returns DISP_E_UNKNOWNNAME even
            // after a match, with those ids left as MEMBERID_NIL.
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    // A count of 0 succeeds without filling anything.
    return count == 0 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT TypeInfoImpl::Invoke(void *instance, MEMBERID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *result,
                             EXCEPINFO *excep, std::uint32_t *argErr)
{
    if (!instance)
        return E_INVALIDARG;
    const DispMember *m = member(id);
    if (!m)
        return DISP_E_MEMBERNOTFOUND;
    // The instance is taken as an IDispatch of this type.
    auto *object = static_cast<IDispatch *>(instance);
    // An event interface's members are the sink's own: it is asked by dispatch id.
    if (!m->invoke)
        return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, params, result, excep, argErr);
    // Members with their own invoke entry go through the type's dispatch table.
    return dispInvoke(*entry().members, object, id, IID_NULL, flags, params, result, excep, argErr);
}

HRESULT TypeInfoImpl::GetDocumentation(MEMBERID id, BSTR *name, BSTR *doc, std::uint32_t *helpContext,
                                       BSTR *helpFile)
{
    const char16_t *memberName = nullptr, *memberHelp = nullptr;
    // MEMBERID_NIL asks about the type itself.
    if (id == MEMBERID_NIL) {
        memberName = entry().name;
        memberHelp = entry().help;
    } else if (const DispMember *m = member(id)) {
        memberName = m->name;
        // An empty help string is reported as none.
        memberHelp = m->help && *m->help ? m->help : nullptr;
    } else if (const EnumConst *c = constant(id)) {
        memberName = c->name;
    } else {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    setText(name, memberName);
    setText(doc, memberHelp);
    if (helpContext)
        *helpContext = 0;
    setText(helpFile, lib_.desc.helpFile);
    return S_OK;
}

HRESULT TypeInfoImpl::GetRefTypeInfo(HREFTYPE ref, ITypeInfo **info)
{
    if (!info)
        return E_INVALIDARG;
    // The same mapping as GetRefTypeOfImplType: -1 on the dispatch view of a dual type means its
    // table view.
    if (ref == kNoType && dual() && !tableView_)
        ref = kTableView | index_;
    *info = lib_.resolve(ref);
    return *info ? S_OK : TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfoImpl::CreateInstance(IUnknown *outer, REFIID iid, void **out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // Only a coclass with a guid can be created, and it is activated in process through
    // CoCreateInstance.
    if (entry().kind != TKIND_COCLASS || !entry().guid)
        return TYPE_E_WRONGTYPEKIND;
    return CoCreateInstance(*entry().guid, outer, CLSCTX_INPROC_SERVER, iid, out);
}

HRESULT TypeInfoImpl::GetContainingTypeLib(ITypeLib **lib, std::uint32_t *index)
{
    if (lib) {
        // The caller gets its own reference to the library.
        lib_.AddRef();
        *lib = &lib_;
    }
    if (index)
        *index = index_;
    return S_OK;
}

} // namespace

ITypeLib *typeLibOf(const TypeLibDescription &description)
{
    // Each call adds a reference, while the map keeps the object itself.
    TypeLibImpl *lib = libraryOf(description);
    lib->AddRef();
    return lib;
}

ITypeLib *standardTypeLib() { return typeLibOf(kStandardLib); }

} // namespace com
