/*
 * Checks that ComponentCast follows each component's own class. It succeeds for the class itself,
 * for TControl only on the ten control classes, and for TComponent on all, and it passes null
 * through. A second test follows the hotkey control's code through SetHotKey, Code and HotKey,
 * with and without a bound peer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "ui/Components.h"

namespace oxm::ui {
namespace {

// Every class against every cast: a component casts to its own class, to TControl when it is a
// control, to TComponent always, and to nothing else.
TEST(ComponentCast, EachComponentIsItsOwnClassAndItsFamilyOnly) {
    TPanel panel("panel");
    TGroupBox group("group");
    TButton button("button");
    TLabel label("label");
    TImage image("image");
    TCheckBox check("check");
    THotKey hotKey("hotKey");
    TStatusBar status("status");
    TPageControl pages("pages");
    TListView list("list");
    TTimer timer("timer");
    TMenuItem item("item");
    TImageList images("images");
    TPopupMenu menu("menu");
    TTrayIcon tray("tray");
    struct Row {
        TComponent* c;
        std::string name;
        bool control;
    };
    // The order of rows must match the order of the casts in is below, since cast i is compared
    // with row i.
    const Row rows[] = {
        {&panel, "TPanel", true},       {&group, "TGroupBox", true},
        {&button, "TButton", true},     {&label, "TLabel", true},
        {&image, "TImage", true},       {&check, "TCheckBox", true},
        {&hotKey, "THotKey", true},     {&status, "TStatusBar", true},
        {&pages, "TPageControl", true}, {&list, "TListView", true},
        {&timer, "TTimer", false},      {&item, "TMenuItem", false},
        {&images, "TImageList", false}, {&menu, "TPopupMenu", false},
        {&tray, "TTrayIcon", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.c->ClassName(), r.name);
        const bool is[] = {
            ComponentCast<TPanel>(r.c) != nullptr,       ComponentCast<TGroupBox>(r.c) != nullptr,
            ComponentCast<TButton>(r.c) != nullptr,      ComponentCast<TLabel>(r.c) != nullptr,
            ComponentCast<TImage>(r.c) != nullptr,       ComponentCast<TCheckBox>(r.c) != nullptr,
            ComponentCast<THotKey>(r.c) != nullptr,      ComponentCast<TStatusBar>(r.c) != nullptr,
            ComponentCast<TPageControl>(r.c) != nullptr, ComponentCast<TListView>(r.c) != nullptr,
            ComponentCast<TTimer>(r.c) != nullptr,       ComponentCast<TMenuItem>(r.c) != nullptr,
            ComponentCast<TImageList>(r.c) != nullptr,   ComponentCast<TPopupMenu>(r.c) != nullptr,
            ComponentCast<TTrayIcon>(r.c) != nullptr,
        };
        // Fifteen rows by fifteen casts: only the row's own class may succeed.
        for (std::size_t i = 0; i < std::size(rows); ++i)
            EXPECT_EQ(is[i], rows[i].c == r.c) << "cast to " << rows[i].name;
        EXPECT_EQ(ComponentCast<TControl>(r.c) != nullptr, r.control);
        // The cast to the base through a const pointer returns the pointer unchanged.
        const TComponent* asConst = r.c;
        EXPECT_EQ(ComponentCast<TComponent>(asConst), asConst);
    }
    // Null stays null, for a mutable and a const pointer.
    EXPECT_EQ(ComponentCast<TLabel>(static_cast<TComponent*>(nullptr)), nullptr);
    EXPECT_EQ(ComponentCast<TControl>(static_cast<const TComponent*>(nullptr)), nullptr);
}

// The hotkey control's code comes from its peer once bound, and stays what was set without one.
TEST(ComponentCast, HotKeyReadsItsCodeFromThePeer) {
    // A peer that records each synced property and reports 0x4041, a code never set, so the test
    // can tell which source a getter read.
    struct Peer : ControlPeer {
        void Sync(TControl&, Prop p) override { synced.push_back(p); }
        std::uint16_t ReadHotKey() override { return 0x4041; }
        std::vector<Prop> synced;
    } peer;
    THotKey hotKey("hotKey");
    // Without a peer the code is simply stored.
    hotKey.SetHotKey(0x2042);
    EXPECT_EQ(hotKey.HotKey(), 0x2042);
    hotKey.Peer = &peer;
    // Once bound, setting syncs Prop::Value once. Code gives the set value until HotKey reads
    // 0x4041 from the peer, after which Code gives that too.
    hotKey.SetHotKey(0x2043);
    EXPECT_EQ(peer.synced, std::vector<Prop>{Prop::Value});
    EXPECT_EQ(hotKey.Code(), 0x2043);
    EXPECT_EQ(hotKey.HotKey(), 0x4041);
    EXPECT_EQ(hotKey.Code(), 0x4041);
}

}  // namespace
}  // namespace oxm::ui
