/*
 * Runs one player's side of a networked match, from opening the room to the bye. netPoll drains
 * the relay into take, which filters each message and hands it to the host's or the guest's rules;
 * once paired, both pass the partner's messages to takeFromPartner. Until the match begins, hellos
 * and ready flags are repeated on a timer; afterwards netTick feeds local readings to the rollback
 * and sends them until acknowledged. Confirmed ticks come back through a callback, which exchanges
 * state hashes to detect a split. All state is in the session record: netStart must come first,
 * then a poll every frame, and netEnd last.
 */
#include "net/net_session.h"

#include <cstdio>
#include <cstring>

#include "app/two_player_tick.h"
#include "game/game_state.h"
#include "game/random.h"
#include "net/secure_random.h"

NetSession netSession;

namespace {

int slotOf(const NetSession& s) { return s.role == NetRole::Guest ? 1 : 0; }

// Every message leaves through here, so one counter covers all subjects. The first carries
// sequence 1. A refusal to a stranger uses up a number too, so the partner may see gaps and can
// only ask for a greater number, not the next one.
void send(NetSession& s, const char* subject, NetMessage& m)
{
    m.sender = s.ownId;
    m.sequence = ++s.sequence;
    unsigned char bytes[RelayMessageMax];
    const std::size_t size = writeNetMessage(m, bytes);
    relayPublish(subject, bytes, size);
}

void sendSimple(NetSession& s, const char* subject, NetKind kind)
{
    NetMessage m{};
    m.kind = kind;
    send(s, subject, m);
}

// The id is padded to eight hex digits, so 0x1a2b gives a subject ending in 00001a2b. Host and
// guest must build the very same string, since take compares it whole.
void guestSubject(const NetSession& s, std::uint32_t guest, char subject[RelaySubjectMax])
{
    std::snprintf(subject, RelaySubjectMax, "vantar.room.%s.guest.%08x", s.roomCode, static_cast<unsigned>(guest));
}

void refuse(NetSession& s, std::uint32_t guest, NetRefusal why)
{
    char subject[RelaySubjectMax];
    guestSubject(s, guest, subject);
    NetMessage m{};
    m.kind = NetKind::Refuse;
    m.guest = guest;
    m.refusal = why;
    std::snprintf(m.version, sizeof m.version, "%s", s.version);
    send(s, subject, m);
}

void welcome(NetSession& s)
{
    NetMessage m{};
    m.kind = NetKind::Welcome;
    m.guest = s.peerId;
    m.seed = s.seed;
    send(s, s.peerSubject, m);
}

// Tick 49 falls in slot 0, 99 in slot 1, 799 in slot 15, and 849 in slot 0 again, over tick 49. An
// entry is therefore only good if its own tick is checked too.
HashEntry& hashSlot(HashEntry* entries, long tick) { return entries[(tick / NetHashPeriod) % NetHashesKept]; }

// Called when either side's hash is stored, since they can come in either order. The first call
// finds the other slot empty or holding an older tick and returns; the second compares.
void compareHashes(NetSession& s, long tick)
{
    const HashEntry& own = hashSlot(s.ownHashes, tick);
    const HashEntry& peer = hashSlot(s.peerHashes, tick);
    // Once the games have split, later hashes must not replace the first tick found.
    if (own.tick != tick || peer.tick != tick || s.state == NetState::Desync) return;
    if (own.hash != peer.hash) {
        s.state = NetState::Desync;
        s.desyncTick = tick;
    }
}

// The rollback's callback for a confirmed tick; context is the session that begin registered.
void confirmed(void* context, long tick, const RollbackTick& run, const MatchSnapshot& after)
{
    NetSession& s = *static_cast<NetSession*>(context);
    // True for ticks 49, 99, 149 and so on, the same on both machines, so the hashes pair up.
    if ((tick + 1) % NetHashPeriod == 0) {
        HashEntry& own = hashSlot(s.ownHashes, tick);
        // Stored before the comparison, which reads it back from the slot.
        own = HashEntry{tick, hashMatch(after)};
        NetMessage m{};
        m.kind = NetKind::Hash;
        m.hashTick = static_cast<std::uint32_t>(tick);
        m.hash = own.hash;
        send(s, s.peerSubject, m);
        compareHashes(s, tick);
    }
    if (s.confirmHook) s.confirmHook(tick, run, after);
}

// Callers make sure that both players are ready and that the match has not begun. From here on
// sendLobby is silent and inputs take its place.
void begin(NetSession& s)
{
    s.begun = true;
    s.state = NetState::Playing;
    // Both sides hold the host's seed by now, so both draw the same random numbers.
    seedRandom(s.seed);
    startMatch();
    s.rollback.confirm = confirmed;
    s.rollback.confirmContext = &s;
    startRollback(s.rollback, slotOf(s), s.inputDelay, runTwoPlayerTick);
    // Ticks already below localNext at the start have no reading from the player. They are filled
    // with the start reading, so that sendInputs has something to send for them.
    for (long t = 0; t < s.rollback.localNext; ++t) s.sentReadings[t % RollbackRing] = RollbackStartReading;
}

void takeInputs(NetSession& s, const NetMessage& m)
{
    if (!s.begun) {
        // The partner has begun: it saw both ready.
        s.peerReady = true;
        if (s.localReady) begin(s);
        // Not ready here yet, so these inputs are let go. They are not acknowledged, and the
        // partner sends them again.
        if (!s.begun) return;
    }
    // Only ever moves forward; sendInputs starts from it.
    if (static_cast<long>(m.acknowledged) > s.peerAcknowledged) s.peerAcknowledged = m.acknowledged;
    for (int i = 0; i < m.count; ++i) addRemoteInput(s.rollback, static_cast<long>(m.firstTick) + i, m.inputs[i]);
}

void takeHash(NetSession& s, const NetMessage& m)
{
    const long tick = static_cast<long>(m.hashTick);
    // A tick such as 50 would share a slot with tick 99 and could push out a hash still waiting
    // for its match.
    if ((tick + 1) % NetHashPeriod != 0) return;
    hashSlot(s.peerHashes, tick) = HashEntry{tick, m.hash};
    compareHashes(s, tick);
}

// A message of the partner, in order.
void takeFromPartner(NetSession& s, const NetMessage& m, long long nowMs)
{
    // After 9 has been taken, a 7 or a second 9 is dropped. The return comes before lastHeardMs,
    // so repeats do not keep a silent partner alive.
    if (s.peerSequenceSeen && m.sequence <= s.peerSequence) {
        ++s.dropped.outOfOrder;
        return;
    }
    s.peerSequence = m.sequence;
    s.peerSequenceSeen = true;
    s.lastHeardMs = nowMs;
    switch (m.kind) {
    case NetKind::Hello:
        // Our welcome was lost.
        if (s.role == NetRole::Host && m.role == 2) welcome(s);
        break;
    case NetKind::Lobby:
        if (!s.begun) {
            s.peerReady = m.ready;
            if (s.peerReady && s.localReady) begin(s);
        }
        break;
    case NetKind::Inputs: takeInputs(s, m); break;
    case NetKind::Hash: takeHash(s, m); break;
    case NetKind::Bye: s.state = NetState::OtherLeft; break;
    // A repeated welcome brings nothing new: the guest took its seed when it paired.
    case NetKind::Welcome:
    case NetKind::Refuse: break;
    }
}

// The partner is recognised by its id first. Anyone else gets an answer only for a guest's hello,
// and a full room is reported before a differing version.
void hostTakes(NetSession& s, const NetMessage& m, long long nowMs)
{
    if (s.paired && m.sender == s.peerId) {
        takeFromPartner(s, m, nowMs);
        return;
    }
    if (m.kind != NetKind::Hello || m.role != 2) {
        ++s.dropped.thirdParty;
        return;
    }
    if (s.paired) {
        refuse(s, m.sender, NetRefusal::RoomFull);
        return;
    }
    if (std::strcmp(m.version, s.version) != 0) {
        refuse(s, m.sender, NetRefusal::OtherVersion);
        return;
    }
    s.paired = true;
    s.peerId = m.sender;
    // Must come before welcome, which sends to peerSubject.
    guestSubject(s, s.peerId, s.peerSubject);
    s.state = NetState::OtherThere;
    s.lastHeardMs = nowMs;
    // The hello's own number is the starting mark, so a second copy of it is dropped.
    s.peerSequence = m.sequence;
    s.peerSequenceSeen = true;
    welcome(s);
}

void guestTakes(NetSession& s, const NetMessage& m, long long nowMs)
{
    if (s.paired) {
        if (m.sender == s.peerId) takeFromPartner(s, m, nowMs);
        else ++s.dropped.thirdParty;
        return;
    }
    // Before pairing, only an answer naming this guest's id counts.
    if ((m.kind != NetKind::Welcome && m.kind != NetKind::Refuse) || m.guest != s.ownId) {
        ++s.dropped.thirdParty;
        return;
    }
    if (m.kind == NetKind::Refuse) {
        // The reader lets only two reasons through, so anything but a full room is a differing
        // version.
        s.state = m.refusal == NetRefusal::RoomFull ? NetState::RefusedFull : NetState::RefusedVersion;
        std::snprintf(s.otherVersion, sizeof s.otherVersion, "%s", m.version);
        return;
    }
    s.paired = true;
    s.peerId = m.sender;
    // The host reads everything on its one subject, so that is where the partner is reached.
    std::snprintf(s.peerSubject, sizeof s.peerSubject, "%s", s.hostSubject);
    s.seed = m.seed;
    s.state = NetState::OtherThere;
    s.lastHeardMs = nowMs;
    s.peerSequence = m.sequence;
    s.peerSequenceSeen = true;
}

// Filters run from cheap to specific: subject, form, format, own echo, then the rules of the role.
// Each message dropped here adds to one counter.
void take(NetSession& s, const RelayMessage& relayed, long long nowMs)
{
    if (std::strncmp(relayed.subject, s.ownSubject, RelaySubjectMax) != 0) {
        ++s.dropped.wrongRoom;
        return;
    }
    NetMessage m;
    const NetRead read = readNetMessage(relayed.bytes, relayed.size, m);
    if (read == NetRead::Malformed) {
        ++s.dropped.malformed;
        return;
    }
    if (read == NetRead::OtherFormat) {
        ++s.dropped.otherFormat;
        // A guest of another format is told, in the refusal every format reads.
        if (s.role == NetRole::Host && !(s.paired && m.sender == s.peerId))
            refuse(s, m.sender, NetRefusal::OtherVersion);
        return;
    }
    if (m.sender == s.ownId) {
        ++s.dropped.thirdParty;
        return;
    }
    if (s.role == NetRole::Host) hostTakes(s, m, nowMs);
    else guestTakes(s, m, nowMs);
}

// Sends what the moment calls for: a hello from a guest without a host, the ready flag between
// paired players, nothing from a host still alone. Being repeated each period, a lost one is made
// good by the next.
void sendLobby(NetSession& s)
{
    if (s.role == NetRole::Guest && !s.paired) {
        NetMessage m{};
        m.kind = NetKind::Hello;
        m.role = 2;
        std::snprintf(m.version, sizeof m.version, "%s", s.version);
        send(s, s.hostSubject, m);
        return;
    }
    if (!s.paired || s.begun) return;
    NetMessage m{};
    m.kind = NetKind::Lobby;
    m.ready = s.localReady;
    send(s, s.peerSubject, m);
}

// Sends a run of readings from the first tick the partner lacks. With localNext at 100 and 95
// acknowledged, ticks 95 to 99 go out; with 100 acknowledged, tick 99 goes again.
void sendInputs(NetSession& s)
{
    const Rollback& r = s.rollback;
    long from = s.peerAcknowledged;
    // Older readings have been overwritten in the ring, so the run cannot start before them.
    if (from < r.localNext - RollbackRing + 1) from = r.localNext - RollbackRing + 1;
    if (from < 0) from = 0;
    // Always at least the last reading: it tells the partner we are here.
    if (from >= r.localNext) from = r.localNext - 1;
    // Reached with no local tick at all: localNext 0 makes from -1.
    if (from < 0) return;
    NetMessage m{};
    m.kind = NetKind::Inputs;
    m.acknowledged = static_cast<std::uint32_t>(r.remoteFrontier);
    m.firstTick = static_cast<std::uint32_t>(from);
    // Oldest first and at most NetInputsMax; what does not fit waits until the acknowledgement
    // moves on.
    for (long t = from; t < r.localNext && m.count < NetInputsMax; ++t)
        m.inputs[m.count++] = s.sentReadings[t % RollbackRing];
    send(s, s.peerSubject, m);
}

}  // namespace

bool netStart(NetSession& s, const NetOptions& options, char* error, std::size_t errorSize)
{
    // The hook is set by the caller beforehand and has to survive the clearing below.
    const NetConfirmHook hook = s.confirmHook;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.confirmHook = hook;
    s.role = options.role;
    // Stays Off until the subscription stands, so after a failed start netPoll, netSetReady and
    // netEnd do nothing.
    s.state = NetState::Off;
    s.desyncTick = -1;
    // No real tick is -1, so an unfilled slot never matches in compareHashes.
    for (int i = 0; i < NetHashesKept; ++i) s.ownHashes[i].tick = s.peerHashes[i].tick = -1;
    s.inputDelay = options.inputDelay;
    std::snprintf(s.relayAddress, sizeof s.relayAddress, "%s", options.relayAddress);
    std::snprintf(s.version, sizeof s.version, "%s", options.version);
    if (s.role == NetRole::Host) {
        // Only the host draws a seed; the guest's comes with the welcome.
        if (!makeRoomCode(s.roomCode) || !secureRandomBytes(&s.seed, sizeof s.seed)) {
            std::snprintf(error, errorSize, "the system gave no secure random numbers for a room code");
            return false;
        }
    } else if (!readRoomCode(options.roomCode ? options.roomCode : "", s.roomCode)) {
        std::snprintf(error, errorSize, "a room code is %zu to %zu of the letters and digits %s", RoomCodeShortest,
                      RoomCodeLongest, RoomCodeAlphabet);
        return false;
    }
    // Drawn before the subjects are built, because the guest's own subject contains it.
    if (!secureRandomBytes(&s.ownId, sizeof s.ownId)) {
        std::snprintf(error, errorSize, "the system gave no secure random numbers");
        return false;
    }
    std::snprintf(s.hostSubject, sizeof s.hostSubject, "vantar.room.%s.host", s.roomCode);
    if (s.role == NetRole::Host) std::snprintf(s.ownSubject, sizeof s.ownSubject, "%s", s.hostSubject);
    else guestSubject(s, s.ownId, s.ownSubject);
    if (!relayOpen(s.relayAddress, error, errorSize)) return false;
    if (!relaySubscribe(s.ownSubject)) {
        std::snprintf(error, errorSize, "the relay at %s took no subscription", s.relayAddress);
        // Closed here, as netEnd returns at once while the state is Off.
        relayClose();
        return false;
    }
    s.state = NetState::Waiting;
    // No clock is passed in here: -1 tells the first netPoll to fill in the times.
    s.startedMs = -1;
    return true;
}

void netPoll(NetSession& s, long long nowMs)
{
    if (s.state == NetState::Off) return;
    if (s.startedMs < 0) {
        s.startedMs = nowMs;
        // One period back, so that the first hello goes out in this same poll.
        s.lastLobbyMs = nowMs - NetLobbyPeriodMs;
    }
    if (netEnded(s)) return;
    RelayMessage relayed;
    // A bounded number a frame: a flood cannot hold the game.
    for (int i = 0; i < 256 && relayReceive(relayed); ++i) {
        take(s, relayed, nowMs);
        if (netEnded(s)) return;
    }
    // Copied, not added: the relay keeps the running count.
    s.dropped.tooLarge = static_cast<long>(relayDropped());
    // Tested after the queue is read, so messages that waited through a long frame still count as
    // a sign of life. Silence of exactly NetSilenceMs is still allowed.
    if (!relayConnected() || (s.paired && nowMs - s.lastHeardMs > NetSilenceMs)) {
        s.state = NetState::OtherLeft;
        return;
    }
    if (s.role == NetRole::Guest && !s.paired && nowMs - s.startedMs > NetNoHostMs) {
        s.state = NetState::NoHost;
        return;
    }
    // Comes after the messages are taken, so the rollback already holds the inputs that arrived
    // this frame.
    if (s.begun) {
        advanceRollback(s.rollback);
    } else if (nowMs - s.lastLobbyMs >= NetLobbyPeriodMs) {
        s.lastLobbyMs = nowMs;
        sendLobby(s);
    }
}

void netSetReady(NetSession& s, long long nowMs)
{
    // A press before the other player is there counts once they come.
    if (s.localReady || netEnded(s) || s.state == NetState::Off) return;
    s.localReady = true;
    // Only the flag is kept; the lobby messages after pairing carry it.
    if (!s.paired) return;
    s.lastLobbyMs = nowMs;
    // Must come before begin, after which sendLobby sends nothing. If this one is lost, the first
    // inputs message tells the partner the same.
    sendLobby(s);
    if (s.peerReady) begin(s);
}

bool netEnded(const NetSession& s)
{
    switch (s.state) {
    case NetState::RefusedFull:
    case NetState::RefusedVersion:
    case NetState::NoHost:
    case NetState::OtherLeft:
    case NetState::Desync: return true;
    default: return false;
    }
}

// Polls first, which may begin or end the match; only a running match takes the reading.
bool netTick(NetSession& s, const JournalTick& localReading, long long nowMs)
{
    netPoll(s, nowMs);
    if (!s.begun || netEnded(s)) return false;
    // Read before addLocalReading, so the reading is filed under the tick it was offered for.
    const long tick = s.rollback.localNext;
    const bool taken = addLocalReading(s.rollback, localReading);
    if (taken) s.sentReadings[tick % RollbackRing] = localReading;
    // Sent even when the reading was not taken. Were both sides waiting on a lost message and
    // silent, neither could go on.
    if (s.rollback.localNext > 0) sendInputs(s);
    return taken;
}

// The text lives in the session's own buffer and holds until the next call for that session.
const char* netStateText(NetSession& s)
{
    switch (s.state) {
    case NetState::Off: s.text[0] = '\0'; break;
    case NetState::Waiting:
        std::snprintf(
            s.text, sizeof s.text,
            s.role == NetRole::Host ? "room %s - waiting for your opponent" : "room %s - looking for the host",
            s.roomCode);
        break;
    case NetState::OtherThere:
        std::snprintf(s.text, sizeof s.text, "%s",
                      s.localReady ? "your opponent is here - waiting for them to be ready"
                                   : "your opponent is here - press left button when ready");
        break;
    case NetState::Playing: std::snprintf(s.text, sizeof s.text, "room %s", s.roomCode); break;
    case NetState::RefusedFull: std::snprintf(s.text, sizeof s.text, "room %s is full", s.roomCode); break;
    case NetState::RefusedVersion:
        std::snprintf(s.text, sizeof s.text, "the host plays another version of VANTAR (%s, this is %s)",
                      s.otherVersion[0] ? s.otherVersion : "unknown", s.version);
        break;
    case NetState::NoHost:
        std::snprintf(s.text, sizeof s.text, "no game hosts room %s at %s", s.roomCode, s.relayAddress);
        break;
    case NetState::OtherLeft: std::snprintf(s.text, sizeof s.text, "the other player left"); break;
    case NetState::Desync:
        std::snprintf(s.text, sizeof s.text, "the two games disagree from tick %ld on: the match ends", s.desyncTick);
        break;
    }
    return s.text;
}

void netEnd(NetSession& s)
{
    if (s.state == NetState::Off) return;
    // Goes out while the link is still open, and only to a partner not already gone. Without a
    // pairing there is no peerSubject to send to.
    if (relayConnected() && s.paired && s.state != NetState::OtherLeft) sendSimple(s, s.peerSubject, NetKind::Bye);
    relayClose();
}

// The tooLarge part is as of the last netPoll that copied it from the relay.
long netDroppedTotal(const NetSession& s)
{
    const NetDropped& d = s.dropped;
    return d.malformed + d.tooLarge + d.outOfOrder + d.wrongRoom + d.thirdParty + d.otherFormat;
}
