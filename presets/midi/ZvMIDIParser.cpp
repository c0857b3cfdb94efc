/*
 * Turns the bytes of one complete MIDI message into calls on the handler. parseMessage deals with
 * notes and other plain channel messages itself, hands controllers to parseController and status
 * bytes from F0 up to parseSystem. Parameter numbers, 14-bit values and time code persist between
 * messages, so what a message yields can depend on earlier ones. Handler and parser point at each
 * other, and the handler must outlive the parser, whose destructor still writes to it.
 */
#include "presets/midi/ZvMIDIParser.h"

std::string ZvMIDIMessageHandler::getPortName() const
{
    if (parser == nullptr)
        return "<unknown>";
    // Set only while receiveMidiMessage runs; after a direct parseMessage call the name comes from
    // the attached input instead.
    if (const std::string* source = parser->getSourceName())
        return *source;
    ZvMidiInputManager* manager = parser->getManager();
    if (manager == nullptr)
        return "<unknown>";
    const auto& names = manager->getDeviceNames();
    const int index = parser->getInputIndex();
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : "";
}

ZvMIDIParser::ZvMIDIParser(ZvMIDIMessageHandler* handler) : handler(handler)
{
    // A handler has room for one parser, so the last one built with it is the one it asks for the
    // port name.
    if (handler != nullptr)
        handler->parser = this;
}

ZvMIDIParser::~ZvMIDIParser()
{
    // Leaving the inputs comes first, so the handler keeps its parser for as long as messages may
    // arrive. The manager must still exist here unless null was attached before.
    if (manager != nullptr)
        manager->removeReceiverFromAllInputs(this);
    if (handler != nullptr)
        handler->parser = nullptr;
}

void ZvMIDIParser::attachToInput(ZvMidiInputManager* m, int index)
{
    // Only records the attachment for getPortName and the destructor; it registers nothing with
    // the manager.
    manager = m;
    inputIndex = m == nullptr ? -1 : index;
}

void ZvMIDIParser::receiveMidiMessage(const std::string& source, const juce::MidiMessage& message)
{
    // Borrows the caller's string for this one call, hence the reset after parsing.
    sourceName = &source;
    parseMessage(message.getRawData(), message.getRawDataSize());
    sourceName = nullptr;
}

void ZvMIDIParser::parseMessage(const std::uint8_t* data, int size)
{
    if (data == nullptr || size < 1 || handler == nullptr)
        return;
    const std::uint8_t status = data[0];
    // A message must begin with its status byte; data that relies on running status is dropped.
    if (status < 0x80)
        return;
    if (status < 0xF0)
        lastStatus = status;
    const int channel = status & 0x0F;
    // Missing data bytes read as 0, and the mask keeps values within 0 to 127.
    const int a = size > 1 ? data[1] & 0x7F : 0;
    const int b = size > 2 ? data[2] & 0x7F : 0;
    // Every channel message but program change and channel pressure needs two data bytes.
    const int needed = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 2 : 3;
    if (status < 0xF0 && size < needed)
        return;
    switch (status & 0xF0)
    {
    case 0x80: handler->noteOff(channel, a, b); break;
    case 0x90:
        // Velocity 0 on a note-on means release; 64 stands in for the release velocity it does not
        // carry.
        if (b != 0)
            handler->noteOn(channel, a, b);
        else
            handler->noteOff(channel, a, 64);
        break;
    case 0xA0: handler->polyAftertouch(channel, a, b); break;
    case 0xB0: parseController(channel, a, b); break;
    case 0xC0: handler->programChange(channel, a); break;
    case 0xD0: handler->channelPressure(channel, a); break;
    // The low seven bits come first: bytes 0 and 64 give 64 << 7 = 8192, the centre.
    case 0xE0: handler->pitchWheel(channel, a | (b << 7)); break;
    default: parseSystem(data, size); break;
    }
}

void ZvMIDIParser::parseController(int channel, int c, int v)
{
    // Raw mode reports every controller here, including the data steps and channel mode messages
    // that are reported again below.
    if (rawControllers)
        handler->controller(channel, c, v);
    // Data steps and channel mode always reach their handlers; 98-101 select the parameter number below, so a
    // running NRPN/RPN sequence keeps its selection.
    switch (c)
    {
    case 96:
    case 97:
        // The value byte is ignored; the step applies to whichever kind of number was selected
        // last on this channel.
        if (nrpnSelected[channel])
            c == 96 ? handler->nrpnIncrement(channel, nrpn[channel]) : handler->nrpnDecrement(channel, nrpn[channel]);
        else
            c == 96 ? handler->rpnIncrement(channel, rpn[channel]) : handler->rpnDecrement(channel, rpn[channel]);
        return;
    case 120: handler->allSoundOff(channel); return;
    case 121:
        for (auto& row : values14)
            row.fill(0);
        handler->resetAllControllers(channel);
        return;
    case 122: handler->localControl(channel, v); return;
    case 123: handler->allNotesOff(channel); return;
    case 124: handler->omniOff(channel); return;
    case 125: handler->omniOn(channel); return;
    case 126: handler->monoOn(channel); return;
    case 127: handler->polyOn(channel); return;
    default: break;
    }
    // The selection is kept in raw mode too, for the data steps above.
    switch (c)
    {
    // Each message replaces one half and keeps the other: 99 with 1, then 98 with 8, selects (1 <<
    // 7) | 8 = 136. The last of 98 to 101 also decides whether data goes to NRPN or RPN.
    case 99: nrpn[channel] = (nrpn[channel] & 0x7F) | (v << 7); nrpnSelected[channel] = true; break;
    case 98: nrpn[channel] = (nrpn[channel] & 0x3F80) | v; nrpnSelected[channel] = true; break;
    case 101: rpn[channel] = (rpn[channel] & 0x7F) | (v << 7); nrpnSelected[channel] = false; break;
    case 100: rpn[channel] = (rpn[channel] & 0x3F80) | v; nrpnSelected[channel] = false; break;
    default: break;
    }
    // The controller was already reported above, so going on would report it twice.
    if (rawControllers)
        return;
    // Stays -1 unless 14-bit mode is on and the controller is one half of a pair.
    int slot = -1;
    if (fourteenBitControllers)
    {
        if (c <= 13)
        {
            slot = c;
            // Controller 7 with 100 stores 12800 in slot 7 if the low half was 0; controller 39
            // with 5 then makes it 12805. Each half is reported as it arrives, so the first call
            // still carries the old low half.
            values14[channel][slot] = (values14[channel][slot] & 0x7F) | (v << 7);
        }
        else if (c >= 32 && c <= 45)
        {
            slot = c - 32;
            values14[channel][slot] = (values14[channel][slot] & 0x3F80) | v;
        }
        // In 14-bit mode the selection messages end here; otherwise they go on to the plain
        // controller call.
        if (c >= 98 && c <= 101)
            return;
    }
    if (namedControllers)
    {
        if (slot >= 0)
        {
            const int w = values14[channel][slot];
            switch (slot)
            {
            case 0: handler->bankSelect(channel, w); break;
            case 1: handler->modulation(channel, w); break;
            case 2: handler->breathController(channel, w); break;
            case 4: handler->footController(channel, w); break;
            case 5: handler->portamentoTime(channel, w); break;
            case 6:
                // Runs for controller 6 and again for 38, each time with the joined value and the
                // number selected last.
                nrpnSelected[channel] ? handler->nrpnDataEntry(channel, nrpn[channel], w)
                                      : handler->rpnDataEntry(channel, rpn[channel], w);
                break;
            case 7: handler->volume(channel, w); break;
            case 8: handler->balance(channel, w); break;
            case 10: handler->pan(channel, w); break;
            case 11: handler->expression(channel, w); break;
            case 12: handler->effectControl1(channel, w); break;
            case 13: handler->effectControl2(channel, w); break;
            default: break;
            }
        }
        bool named = true;
        if (c >= 16 && c <= 19)
            handler->generalPurpose(channel, c - 16, v);
        else if (c >= 75 && c <= 79)
            handler->soundController(channel, c - 75, v);
        else if (c >= 80 && c <= 83)
            handler->generalPurpose2(channel, c - 80, v);
        else
            switch (c)
            {
            case 64: handler->sustainPedal(channel, v); break;
            case 65: handler->portamento(channel, v); break;
            case 66: handler->sostenuto(channel, v); break;
            case 67: handler->softPedal(channel, v); break;
            case 68: handler->legatoFootswitch(channel, v); break;
            case 69: handler->hold2(channel, v); break;
            case 70: handler->soundController1(channel, v); break;
            case 71: handler->soundController2(channel, v); break;
            case 72: handler->soundController3(channel, v); break;
            case 73: handler->soundController4(channel, v); break;
            case 74: handler->soundController5(channel, v); break;
            case 91: handler->effects1Depth(channel, v); break;
            case 92: handler->effects2Depth(channel, v); break;
            case 93: handler->effects3Depth(channel, v); break;
            case 94: handler->effects4Depth(channel, v); break;
            case 95: handler->effects5Depth(channel, v); break;
            // Slots 0 to 13 land here too, so a controller that reached a named operation above is
            // also reported through controller14Bit.
            default: named = false; break;
            }
        if (named)
            return;
    }
    // The general report for whatever the named groups did not take.
    if (slot >= 0)
        handler->controller14Bit(channel, slot, values14[channel][slot]);
    else
        handler->controller(channel, c, v);
}

void ZvMIDIParser::parseSystem(const std::uint8_t* data, int size)
{
    const std::uint8_t status = data[0];
    if (status <= 0xF7)
        lastStatus = 0;
    else
        lastStatus = status;
    switch (status)
    {
    case 0xF0:
    {
        // Universal real-time time code: F0 7F <device> 01 01 hh mm ss ff F7 (full frame).
        const bool timeCodeMessage = size >= 4 && data[1] == 0x7F && data[3] == 0x01;
        if (!timeCodeMessage)
        {
            handler->sysEx(size, data);
            return;
        }
        // Shorter messages and other time code types leave the stored time unchanged.
        if (size >= 10 && data[4] == 0x01)
        {
            // This byte holds rate and hours together: 0x61 gives rate 3 and hour 1.
            timeCode.rate = (data[5] >> 5) & 0x03;
            timeCode.hours = data[5] & 0x1F;
            timeCode.minutes = data[6] & 0x3F;
            timeCode.seconds = data[7] & 0x3F;
            timeCode.frames = data[8] & 0x1F;
        }
        // Time code stops here without a handler call; it is read through getTimeCode.
        return;
    }
    case 0xF1:
        if (size >= 2)
        {
            // The high nibble numbers the piece and the low one is its data: 0x71 is piece 7 with
            // value 1.
            const int piece = (data[1] >> 4) & 0x07;
            timeCode.quarterFrames[static_cast<std::size_t>(piece)] = data[1] & 0x0F;
            // The time is put together only on the last piece, so readers do not see a
            // half-updated one. A piece that did not arrive counts with its earlier value.
            if (piece == 7)
            {
                const auto& q = timeCode.quarterFrames;
                // Each field is a low nibble plus the high bits from the next piece: 8 and 1 give
                // frame 24.
                timeCode.frames = q[0] | (q[1] & 0x01) << 4;
                timeCode.seconds = q[2] | (q[3] & 0x03) << 4;
                timeCode.minutes = q[4] | (q[5] & 0x03) << 4;
                timeCode.hours = q[6] | (q[7] & 0x01) << 4;
                // Piece 7 carries the rate above the top hour bit, so value 6 gives rate 3 and
                // adds nothing to the hours.
                timeCode.rate = (q[7] >> 1) & 0x03;
            }
        }
        return;
    case 0xF6: handler->tuneRequest(); return;
    case 0xF8: handler->timingClock(); return;
    case 0xF9: handler->tick(); return;
    case 0xFA: handler->start(); return;
    case 0xFB: handler->continuePlayback(); return;
    case 0xFC: handler->stop(); return;
    case 0xFE: handler->activeSensing(); return;
    case 0xFF: handler->systemReset(); return;
    // F2 to F5, F7 and FD have no operation and are ignored.
    default: return;
    }
}
