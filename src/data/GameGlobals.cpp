/*
 * Builds the slot tables from the X-macro lists and looks up a slot's location text; ImportGlobals
 * reads the settings record's fields in their fixed order.
 */
#include "data/GameGlobals.h"

#include "support/ByteReader.h"

namespace qm {

namespace {

constexpr SlotInfo kGlobalSlots[] = {
#define QM_SLOT_INFO(slot, name, location, event) {slot, #name, location, event},
    QM_GLOBAL_SLOT_LIST(QM_SLOT_INFO)};
constexpr SlotInfo kCardSlots[] = {QM_CARD_SLOT_LIST(QM_SLOT_INFO)};
#undef QM_SLOT_INFO

// Linear search; a slot absent from the list gives "", so cardLocation(3, 9) is just "Card 3"
// while cardLocation(3, 6) is "Card 3, Mouse Down Event".
const char* locationOf(std::span<const SlotInfo> slots, int slot) {
  for (const SlotInfo& s : slots)
    if (s.slot == slot) return s.location;
  return "";
}

}  // namespace

std::span<const SlotInfo> globalSlots() { return kGlobalSlots; }
std::span<const SlotInfo> cardSlots() { return kCardSlots; }

const char* globalSlotLocation(int slot) { return locationOf(kGlobalSlots, slot); }

const char* cardSlotSuffix(int slot) { return locationOf(kCardSlots, slot); }

std::string cardLocation(int64_t card, int slot) {
  return "Card " + std::to_string(card) + cardSlotSuffix(slot);
}

void GameGlobals::ImportGlobals(const std::string& record) {
  // Each field is stored as soon as it is read; bytes after the last field are ignored.
  ByteReader in(record);
  // Fields are read one after another, so this order must match the record's layout; moving one
  // line shifts every later field.
  numcards = in.u16();
  thegamename = in.pstr();
  HideDesk = in.flagChar();
  Centered = in.flagChar();
  Fullscreen = in.flagChar();
  AboutTXT = in.pstr();
  WindowSize = in.u8();
  begincard = in.u16();
  HasNewMenu = in.flagChar();
  HasOpenSaveMenus = in.flagChar();
  HasGameMenu = in.flagChar();
  GameMenuName = in.pstr();
  hidetitlebar = in.flagChar();
  hidemenubar = in.flagChar();
}

} // namespace qm
