/*
 * Receives decoded messages from a ZvMIDIParser, with the channel first and data already reduced
 * to 7 bits or joined to 14. Depending on the parser's options, one controller message may reach
 * several operations or none. The parser also stores itself here, which lets getPortName look up
 * the input.
 */
#pragma once

// One operation per kind of MIDI message, all empty; a user overrides what it needs. Channels are 0 to 15.
//
// Threads: the operations run on the driver's thread, inside the parser that drives the handler.

#include <cstdint>
#include <string>

class ZvMIDIParser;

class ZvMIDIMessageHandler
{
public:
    virtual ~ZvMIDIMessageHandler() = default;

    virtual void timingClock() {}
    virtual void tick() {}
    virtual void start() {}
    virtual void continuePlayback() {}
    virtual void stop() {}
    virtual void activeSensing() {}
    virtual void systemReset() {}
    virtual void tuneRequest() {}

    virtual void noteOff(int, int, int) {}
    // Velocity is at least 1 here: a note-on with velocity 0 arrives as noteOff with velocity 64.
    virtual void noteOn(int, int, int) {}
    virtual void polyAftertouch(int, int, int) {}
    virtual void controller(int, int, int) {}
    virtual void programChange(int, int) {}
    virtual void channelPressure(int, int) {}
    virtual void pitchWheel(int, int) {}
    // Takes the size, then the whole message from its F0 byte. Real-time time code is kept by the
    // parser and does not arrive here.
    virtual void sysEx(int, const std::uint8_t*) {}

    // Channel, slot 0 to 13 and the joined value; called for either half.
    virtual void controller14Bit(int, int, int) {}

    virtual void nrpnIncrement(int, int) {}
    virtual void nrpnDecrement(int, int) {}
    virtual void rpnIncrement(int, int) {}
    virtual void rpnDecrement(int, int) {}

    // Controllers 120 to 127 arrive here whatever the options are.
    virtual void allSoundOff(int) {}
    virtual void resetAllControllers(int) {}
    virtual void localControl(int, int) {}
    virtual void allNotesOff(int) {}
    virtual void omniOff(int) {}
    virtual void omniOn(int) {}
    virtual void monoOn(int) {}
    virtual void polyOn(int) {}

    // From here on the parser needs named controllers switched on; those numbered 0 to 13 also
    // need 14-bit mode.
    virtual void bankSelect(int, int) {}
    virtual void modulation(int, int) {}
    virtual void breathController(int, int) {}
    virtual void footController(int, int) {}
    virtual void portamentoTime(int, int) {}
    virtual void nrpnDataEntry(int, int, int) {}
    virtual void rpnDataEntry(int, int, int) {}
    virtual void volume(int, int) {}
    virtual void balance(int, int) {}
    virtual void pan(int, int) {}
    virtual void expression(int, int) {}
    virtual void effectControl1(int, int) {}
    virtual void effectControl2(int, int) {}
    // The second argument counts from 0 within the group, so controller 18 gives 2.
    virtual void generalPurpose(int, int, int) {}
    virtual void sustainPedal(int, int) {}
    virtual void portamento(int, int) {}
    virtual void sostenuto(int, int) {}
    virtual void softPedal(int, int) {}
    virtual void legatoFootswitch(int, int) {}
    virtual void hold2(int, int) {}
    virtual void soundController1(int, int) {}
    virtual void soundController2(int, int) {}
    virtual void soundController3(int, int) {}
    virtual void soundController4(int, int) {}
    virtual void soundController5(int, int) {}
    virtual void soundController(int, int, int) {}
    virtual void generalPurpose2(int, int, int) {}
    virtual void effects1Depth(int, int) {}
    virtual void effects2Depth(int, int) {}
    virtual void effects3Depth(int, int) {}
    virtual void effects4Depth(int, int) {}
    virtual void effects5Depth(int, int) {}

    // The input of the message being parsed; else the parser's attached input ("" past the list); "<unknown>"
    // without a parser or manager.
    std::string getPortName() const;

private:
    friend class ZvMIDIParser;
    // Not owned; set by the parser's constructor and cleared by its destructor.
    const ZvMIDIParser* parser = nullptr;
};
