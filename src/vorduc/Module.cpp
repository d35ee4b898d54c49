// One module: bring-up, transmission with its retry rules, traces and the reader task.
#include "vorduc/Module.h"

#include "vorduc/BootLoader.h"
#include "vorduc/Firmware.h"
#include "vorduc/Log.h"
#include "vorduc/PrintErrorCode.h"
#include "vorduc/Trace.h"

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace Oru::DevireController::Vorduc {

namespace {

// Runs one USB module from opening to shutdown. Initialize opens and claims the device, then finds
// out by trial whether the module or its boot loader answers. Module requests go through
// SendAndLogAck or MultipleSendAndLogAck, which hand key notifications met while waiting to
// OnKeyNotification; the reader task in ProcessThread sends changed LEDs and displays and reads
// the rest. Connect and Disconnect may swap the handle under _handleLock while transfers run on
// copies. Input changes are queued under _notificationLock and delivered by DispatchEvents without
// it.
constexpr unsigned SendTimeoutMs = 100;
constexpr int AnswerTimeoutMs = 100;

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A request as a zeroed 64-byte report, so that traces may read all of it.
struct Report
{
    Report(const void* data, unsigned size)
    {
        std::memcpy(bytes, data, std::min(size, Module::ReportSize));
    }
    uint8_t bytes[Module::ReportSize] = {};
};

// Lower-case hexadecimal without leading zeros.
std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

const uint8_t moduleA[] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
const uint8_t moduleB[] = {0, 2, 4, 6, 1, 3, 5};
const uint8_t moduleT[] = {0, 2, 4, 6, 8};

} // namespace

std::atomic<bool> Module::pauses{true};

Module::Module(std::shared_ptr<IUsbLibrary> usb, libusb_device& device, const std::atomic<bool>& stop,
               ModuleMode mode)
    : _usb(std::move(usb)), _stop(stop), _mode(mode), _system(*this), _oled(*this), _led(*this)
{
    // 0xFF stands for a type not known yet: LogId and LogInfo leave out the type and position
    // until another value is stored. It has to be set before Initialize, which may fill in the
    // identity.
    _info.type = 0xFF;
    Initialize(device);
}

Module::~Module()
{
    // The reader works on this object's members, so they must outlive it. Its loop runs until
    // _stop is set; destroying a module with a running reader before that blocks here.
    Wait();
}

std::shared_ptr<UsbHandle> Module::TakeHandle() const
{
    std::lock_guard<std::mutex> lock(_handleLock);
    return _handle;
}

const std::shared_ptr<UsbHandle>& Module::Hold(HeldHandle& held) const
{
    // An unchanged count means the copy is still the module's handle.
    if (held.taken && _handleSwaps.load() == held.swaps)
        return held.handle;
    std::lock_guard<std::mutex> lock(_handleLock);
    held.handle = _handle;
    // SetHandle and Disconnect change the handle and the count under this lock, so the pair stored
    // here belongs together. Later calls with the same held skip the lock until the count moves.
    held.swaps = _handleSwaps.load();
    held.taken = true;
    return held.handle;
}

void Module::SetHandle(std::shared_ptr<UsbHandle> handle)
{
    // Declared outside the locked block so that, if this was the last reference, the old handle is
    // destroyed after _handleLock is released.
    std::shared_ptr<UsbHandle> old;
    {
        std::lock_guard<std::mutex> lock(_handleLock);
        old = std::exchange(_handle, std::move(handle));
        ++_handleSwaps;
    }
}

bool Module::HasHandle() const
{
    return TakeHandle() != nullptr;
}

bool Module::HoldsDevice(const libusb_device* device) const
{
    const std::shared_ptr<UsbHandle> handle = TakeHandle();
    return handle && *handle && _usb->GetDevice(handle->Get()) == device;
}

bool Module::Ended(int result) const
{
    // Results that another try cannot cure, or a stop request; the retry loops break on it. A
    // timeout is not among them.
    return result == LIBUSB_ERROR_INVALID_PARAM || result == LIBUSB_ERROR_NO_DEVICE || _stop.load();
}

void Module::Pause(unsigned microseconds) const
{
    if (microseconds != 0 && pauses.load())
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void Module::Initialize(libusb_device& device)
{
    // Until the product string or the identity settles the state, Unknown lets ReadData recognise
    // a boot loader frame and set BootLoader itself.
    _state = ModuleState::Unknown;
    libusb_device_descriptor descriptor{};
    if (_usb->GetDeviceDescriptor(&device, &descriptor) < 0 || descriptor.idVendor != VendorId ||
        descriptor.idProduct != ProductId)
        throw std::runtime_error("Wrong device vendor/product");

    const std::string reference = std::to_string(reinterpret_cast<uintptr_t>(&device));
    libusb_device_handle* raw = nullptr;
    const int opened = _usb->Open(&device, &raw);
    if (opened < 0 || raw == nullptr) {
        const std::string text = "open device 0x" + reference;
        PrintErrorCode(opened, text);
        throw std::runtime_error("Cannot " + text);
    }
    UsbHandle owner(_usb, raw);

    unsigned char text[256];
    std::string product;
    int length = _usb->GetStringDescriptorAscii(raw, descriptor.iProduct, text, sizeof text);
    if (length >= 0) {
        product.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
        SetInfo(product);
    }
    // The type decides which groups start out marked, so this follows SetInfo.
    _led.Initialize(_info.GetType());
    length = _usb->GetStringDescriptorAscii(raw, descriptor.iSerialNumber, text, sizeof text);
    if (length >= 0 && debug)
        std::cout << "    " << product << ' ' << std::string(reinterpret_cast<const char*>(text), length) << '\n';

    // A kernel driver bound to interface 0 would make the claim below fail, so it is detached
    // first.
    if (_usb->KernelDriverActive(raw, 0) == 1)
        _usb->DetachKernelDriver(raw, 0);
    const int claimed = _usb->ClaimInterface(raw, 0);
    if (claimed < 0) {
        _state = ModuleState::InUse;
        const std::string what = "claim interface device " + reference;
        PrintErrorCode(claimed, what);
        throw std::runtime_error("Cannot " + what);
    }
    // SendData and ReadData take the handle from the module, so the exchanges below need this step
    // done.
    SetHandle(std::make_shared<UsbHandle>(std::move(owner)));

    // A module that accepts the notification request is taken to run its normal firmware; a
    // failure falls through to the boot loader probe. 0xFFFF is the interval for which StartReader
    // starts no reader.
    if (_state != ModuleState::BootLoader && _system.StartStateNotifications(0xFFFF, 2) >= 0) {
        _state = ModuleState::Available;
        const int info = ReadInfo();
        if (_mode == ModuleMode::Test) {
            _state = ModuleState::Testing;
            return;
        }
        _state = ModuleState::Available;
        if (_mode == ModuleMode::BootLoader) {
            ResetIntoBootLoader();
            return;
        }
        if (info >= 0) {
            if (GetType() == ModuleType::D_Jog)
                _system.SendNoWait(8, 0, 0xFFFFFFFF);
            _system.SetStartMode(1);
        }
        return;
    }

    // An answer to this probe settles the state. VerifyFirmware then looks up the version by CRC,
    // and the state must be BootLoader before StopBootloader is called, which returns at once in
    // another state.
    if (SendBootLoader(BootLoaderCommand::READ_BOOT_INFO, 4)) {
        VerifyFirmware();
        _state = ModuleState::BootLoader;
        if (_mode != ModuleMode::BootLoader)
            StopBootloader();
    } else if (_state == ModuleState::BootLoader) {
        if (_mode != ModuleMode::BootLoader)
            StopBootloader();
    } else if (_mode == ModuleMode::BootLoader) {
        ResetIntoBootLoader();
    }
}

void Module::ResetIntoBootLoader()
{
    // Booting is not BootLoader, so WaitBootLoader drops the handle after the reset request;
    // Connect supplies the next one.
    _state = ModuleState::Booting;
    _system.Send(3, 1, uint32_t{1});
    WaitBootLoader();
}

bool Module::TransmitBootLoader(BootLoader& exchange)
{
    const bool program = exchange.GetLastSentCommand() == BootLoaderCommand::PROGRAM_FLASH;
    int count = 0;
    // The first pass reads before the first send.
    while (exchange.ReceiveTask()) {
        if (_stop.load())
            break;
        if (verbose) {
            if (program) {
                int done = 0;
                int total = 0;
                exchange.GetProgress(&done, &total);
                std::cout << done << '/' << total << (IsDebuggerPresent() ? '\n' : '\r');
            } else if (count > 0) {
                std::cout << '.';
            }
            std::cout.flush();
        }
        ++count;
        exchange.TransmitTask();
    }
    // A stop request leaves the loop early, so the result comes from the exchange and not from the
    // loop having ended.
    return exchange.IsCompleted();
}

bool Module::SendBootLoader(BootLoaderCommand command, uint16_t count)
{
    BootLoader exchange(*this);
    if (command != BootLoaderCommand::JMP_TO_APP) {
        if (!exchange.SendCommand(command, count))
            return false;
        return TransmitBootLoader(exchange);
    }
    // Nothing is sent while the state is still BootLoader, so StopBootloader has to change it to
    // LeavingBootLoader before it calls this.
    if (_state == ModuleState::BootLoader)
        return true;
    // For the jump, count is the number of rounds, each of which reads, sends and transmits once.
    // With a 200 ms sleep after a round without success, a count of 5 sleeps for one second in
    // total.
    for (uint16_t i = 0; i < count; ++i) {
        exchange.ReceiveTask();
        exchange.SendCommand(BootLoaderCommand::JMP_TO_APP, 1);
        exchange.TransmitTask();
        if (exchange.IsCompleted())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

bool Module::EraseFirmware()
{
    if (verbose)
        LogId(std::cout) << " Erasing firmware\n";
    if (!SendBootLoader(BootLoaderCommand::ERASE_FLASH, 10))
        return false;
    BootLoader exchange(*this);
    // Needed because device starts at 0, the very value of an erased region: without this flag a
    // missing answer would pass for a successful erase.
    bool answered = false;
    uint16_t device = 0;
    exchange._onVerify = [&answered, &device](uint16_t crc, uint16_t) {
        answered = true;
        device = crc;
    };
    if (!exchange.VerifyCrc(ApplicationStart, ApplicationLength, 0, 2))
        return false;
    // The boot loader reports an erased region as CRC 0.
    return TransmitBootLoader(exchange) && answered && device == 0;
}

bool Module::ProgramFirmware(bool erase, const std::string& file, bool verify)
{
    // The whole file is checked before the erase, so that a bad file leaves the firmware in place.
    BootLoader exchange(*this);
    if (!exchange.LoadHexFile(file)) {
        LogId(std::cerr) << " Cannot read .hex firmware file\n";
        return false;
    }
    if (erase)
        EraseFirmware();
    if (verbose)
        LogId(std::cout) << " Writing firmware " << file << '\n';
    // The file was loaded into this exchange object, so the write has to go through it and not
    // through a new one.
    const bool written =
        exchange.SendCommand(BootLoaderCommand::PROGRAM_FLASH, 10) && TransmitBootLoader(exchange);
    if (!written) {
        int done = 0;
        int total = 0;
        exchange.GetProgress(&done, &total);
        LogId(std::cerr) << " Error while writing firmware " << file << '(' << done << '/' << total << ")\n";
        return false;
    }
    if (verify)
        VerifyFirmware(file);
    return true;
}

bool Module::VerifyFirmware()
{
    BootLoader exchange(*this);
    exchange._onVerify = [this](uint16_t crc, uint16_t) {
        // The version is looked up by the CRC: a result of 0x0203 stores 2 in [2] and 3 in [1],
        // which LogInfo prints as 2.3 followed by [0].
        const uint16_t version = Firmware::GetVersion(crc);
        _info.softwareVersion[2] = static_cast<uint8_t>(version >> 8);
        _info.softwareVersion[1] = static_cast<uint8_t>(version & 0xFF);
    };
    return exchange.VerifyCrc(ApplicationStart, ApplicationLength, 0, 2) && TransmitBootLoader(exchange);
}

void Module::OnFirmwareCrc(uint16_t device, uint16_t expected) const
{
    if (device != expected)
        LogId(std::cout) << " wrong crc 0x" << Hex(device) << " expected 0x" << Hex(expected) << '\n';
    else if (verbose)
        LogId(std::cout) << " valid crc 0x" << Hex(device) << '\n';
}

bool Module::VerifyFirmware(const std::string& file)
{
    BootLoader exchange(*this);
    if (!exchange.LoadHexFile(file))
        return false;
    exchange._onVerify = [this](uint16_t device, uint16_t expected) { OnFirmwareCrc(device, expected); };
    // True means that the exchange completed; whether the CRC matched is told by OnFirmwareCrc on
    // the console.
    return exchange.SendCommand(BootLoaderCommand::READ_CRC, 1) && TransmitBootLoader(exchange);
}

bool Module::VerifyFirmwareCrc(unsigned start, unsigned length, uint16_t crc)
{
    BootLoader exchange(*this);
    exchange._onVerify = [this](uint16_t device, uint16_t expected) { OnFirmwareCrc(device, expected); };
    return exchange.VerifyCrc(start, length, crc, 2) && TransmitBootLoader(exchange);
}

void Module::StopBootloader()
{
    if (_state != ModuleState::BootLoader)
        return;
    if (debug)
        LogId(std::cout) << "Stop boot loader mode.\n";
    // Has to be set before the jump: SendBootLoader sends nothing in state BootLoader. While this
    // state holds, SendData and SendFailureTrace also treat a vanished device as expected and
    // print no error for it.
    _state = ModuleState::LeavingBootLoader;
    if (SendBootLoader(BootLoaderCommand::JMP_TO_APP, 1))
        Disconnect();
    else
        std::cerr << "cannot stop boot loader mode.\n";
}

bool Module::WaitBootLoader()
{
    // Does not block: it drops the handle and reports the state as it is at that moment.
    if (_state != ModuleState::BootLoader)
        Disconnect();
    return _state == ModuleState::BootLoader;
}

bool Module::SetInfo(const std::string& productString)
{
    if (productString.size() < 2 || productString.compare(0, 2, "0x") != 0)
        return false;
    // With four digits after "0x" and a blank, the prefix takes 7 characters; "boot " adds 5, so
    // the rest starts at 12. For "0x1234 boot X" parsing begins at the X.
    std::size_t start = 7;
    // Throws std::out_of_range for a text of 2 to 6 characters.
    if (productString.compare(7, 5, "boot ") == 0) {
        _state = ModuleState::BootLoader;
        start = 12;
    } else {
        _state = ModuleState::Available;
    }
    if (start > productString.size())
        return false;
    return _info.TryParse(productString, static_cast<int>(start));
}

bool Module::SetInfo(std::vector<uint8_t> infoAnswer)
{
    // The identity is copied byte for byte over the whole of _info, so a shorter answer is refused
    // before the copy could run past its end. The first 3 bytes are the packet header.
    if (infoAnswer.size() < 3 + sizeof(ModuleInfo))
        return false;
    std::memcpy(&_info, infoAnswer.data() + 3, sizeof(ModuleInfo));
    _state = ModuleState::Available;
    return true;
}

int Module::ReadInfo(std::vector<uint8_t>& reply)
{
    const uint8_t request[] = {4, 0, 0};
    // Up to 10 tries, with a pause of 200000 us = 0.2 s after a failed send.
    return MultipleSendAndLogAck(request, sizeof request, reply, 10, 200000);
}

int Module::ReadInfo()
{
    std::vector<uint8_t> reply;
    const int result = ReadInfo(reply);
    // A result of 0 leaves a notification in the reply, not an identity.
    if (result > 0 && _state != ModuleState::BootLoader && SetInfo(reply))
        _state = ModuleState::Available;
    return result;
}

bool Module::IsReady(ModuleMode mode) const
{
    if (mode == ModuleMode::BootLoader)
        return _state == ModuleState::BootLoader;
    return _state == ModuleState::Available;
}

bool Module::WaitReady(ModuleMode mode)
{
    if (IsReady(mode))
        return true;
    const bool oldVerbose = verbose;
    const bool oldDebug = debug;
    // The polling below would repeat its traces in each round, so both switches go off and get
    // their old values back after the loop.
    verbose = false;
    debug = false;
    while (!_stop.load()) {
        if (ReadInfo() > 0 && IsReady(mode))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    verbose = oldVerbose;
    debug = oldDebug;
    return IsReady(mode);
}

bool Module::Connect(UsbHandle&& handle, int timeout)
{
    SetHandle(std::make_shared<UsbHandle>(std::move(handle)));
    std::vector<uint8_t> scratch;
    // The probe reads through the new handle, so SetHandle comes first. A negative timeout selects
    // the 100 ms default here; ReadData would turn it into 0.
    const int result = ReadData(scratch, timeout < 0 ? AnswerTimeoutMs : timeout, 2, true);
    // A quiet module is present too. Inside the library's event handling (the hot-plug
    // callback runs there) no transfer can complete and the read answers busy: the module
    // is taken as present, and its reader's next read tells otherwise.
    if (result > 0 || result == LIBUSB_ERROR_TIMEOUT || result == LIBUSB_ERROR_BUSY) {
        // ProcessThread idles while this flag is set; clearing it lets the reader go on with the
        // new handle.
        _disconnected = false;
        std::cerr << "connected\n";
        return true;
    }
    return false;
}

void Module::Disconnect()
{
    _disconnected = true;
    std::shared_ptr<UsbHandle> handle;
    {
        std::lock_guard<std::mutex> lock(_handleLock);
        // Taking the handle out under the lock means that of several callers just one gets it, so
        // the interface is released once per handle.
        handle = std::move(_handle);
        _handle.reset();
        ++_handleSwaps;
    }
    // The handle closes when the last transfer that holds it returns.
    if (handle && *handle)
        _usb->ReleaseInterface(handle->Get(), 0);
}

void Module::OnDisconnected()
{
    std::cerr << "Disconnected\n";
    Disconnect();
}

void Module::Wait()
{
    // The future is not valid when no reader was started, and waiting on such a future is
    // undefined.
    if (_reader.valid())
        _reader.wait();
}

int Module::SendData(const uint8_t* data, unsigned size, int attempts, bool moduleFrame)
{
    HeldHandle held;
    return SendData(held, data, size, attempts, moduleFrame);
}

// Sends the data in chunks of at most ReportSize and returns the byte count of the last chunk, not
// the total, or the last failure. With 64-byte reports, 100 bytes go out as 64 + 36 and the result
// is 36. The attempts are the unsuccessful transfers allowed for the whole call, not per chunk.
int Module::SendData(HeldHandle& held, const uint8_t* data, unsigned size, int attempts, bool moduleFrame)
{
    const std::shared_ptr<UsbHandle>& handle = Hold(held);
    if (!handle || !*handle || data == nullptr)
        return LIBUSB_ERROR_INVALID_PARAM;
    if (debug) {
        if (moduleFrame) {
            const Report report(data, size);
            Log(std::cout, "SendData", false, report.bytes, ReportSize);
        } else {
            std::cout << "BootLoader:";
            BootLoader::LogFrame(std::cout, false, data, size);
        }
    }
    unsigned offset = 0;
    int result = 0;
    while (offset < size && attempts != 0) {
        uint8_t chunk[ReportSize];
        const int length = static_cast<int>(std::min(size - offset, ReportSize));
        // libusb takes a non-const buffer for both directions, so the const data is sent from a
        // copy.
        std::memcpy(chunk, data + offset, length);
        int transferred = 0;
        const int sent =
            _usb->InterruptTransfer(handle->Get(), OutEndpoint, chunk, length, &transferred, SendTimeoutMs);
        if (sent == 0 && transferred > 0) {
            offset += static_cast<unsigned>(transferred);
            result = transferred;
            continue;
        }
        // A success that moved no bytes also uses up an attempt; otherwise the loop could turn
        // endlessly.
        --attempts;
        result = sent;
        if (sent == 0)
            continue;
        if (moduleFrame && !(sent == LIBUSB_ERROR_NO_DEVICE && _state == ModuleState::LeavingBootLoader))
            PrintErrorCode(sent);
        if (Ended(sent))
            break;
    }
    return result;
}

int Module::ReadData(std::vector<uint8_t>& reply, int timeout, int attempts, bool moduleFrame)
{
    HeldHandle held;
    return ReadData(held, reply, timeout, attempts, moduleFrame);
}

// Gathers transfers until a whole report is there and returns the number of bytes stored in reply.
// If the attempts run out before that, reply keeps its old content and the last unsuccessful
// result comes back: an error, or 0 after an empty packet.
int Module::ReadData(HeldHandle& held, std::vector<uint8_t>& reply, int timeout, int attempts, bool moduleFrame)
{
    const std::shared_ptr<UsbHandle>& handle = Hold(held);
    if (!handle || !*handle)
        return LIBUSB_ERROR_INVALID_PARAM;
    // Read only once all of it has arrived.
    uint8_t report[ReportSize];
    unsigned filled = 0;
    int last = 0;
    int lastTransferred = 0;
    while (attempts > 0 && filled < ReportSize) {
        int transferred = 0;
        // Continues behind the bytes already received. libusb takes a timeout of 0 as no limit, so
        // a negative timeout waits without one.
        const int result = _usb->InterruptTransfer(handle->Get(), InEndpoint, report + filled,
                                                   static_cast<int>(ReportSize - filled), &transferred,
                                                   static_cast<unsigned>(std::max(timeout, 0)));
        if (result == 0 && transferred > 0) {
            filled += static_cast<unsigned>(transferred);
            lastTransferred = transferred;
            continue;
        }
        // A zero-length packet counts as an attempt, so that an endless stream of them ends.
        --attempts;
        last = result;
        if (result == 0)
            continue;
        if (result != LIBUSB_ERROR_TIMEOUT && result != LIBUSB_ERROR_NO_DEVICE)
            PrintErrorCode(result);
        if (Ended(result))
            break;
    }
    if (filled < ReportSize)
        return last;
    // Only a module whose state is not settled is examined: if GetPayload accepts the last
    // transfer, the state becomes BootLoader and the length rule for module packets no longer
    // applies.
    if (_state == ModuleState::Unknown) {
        std::vector<uint8_t> body;
        if (BootLoader::GetPayload(body, report + filled - lastTransferred, static_cast<uint16_t>(lastTransferred))) {
            _state = ModuleState::BootLoader;
            moduleFrame = false;
        }
    }
    // A module packet ends after its 3 header bytes and the data length in byte 2: a length of 2
    // gives 5 bytes, and a length of 255 is cut to the report size.
    const unsigned n = moduleFrame ? std::min(report[2] + 3u, ReportSize) : static_cast<unsigned>(lastTransferred);
    reply.assign(report, report + n);
    return static_cast<int>(n);
}

int Module::ReadAck(int timeout)
{
    std::vector<uint8_t> scratch;
    return ReadData(scratch, timeout, 1, true);
}

int Module::ReadAndLogAck(std::vector<uint8_t>& reply, unsigned timeout, int attempts)
{
    const long long start = NowMs();
    const int result = ReadData(reply, static_cast<int>(timeout), attempts, true);
    if (result == LIBUSB_ERROR_TIMEOUT)
        return result;
    // Each line made whole first: the readers of other modules write theirs meanwhile.
    std::ostringstream line;
    if (result < 0) {
        LogId(line) << " failed " << ErrorCodeText(result);
    } else if (verbose) {
        CheckBuffer(reply.data(), static_cast<unsigned>(reply.size()));
        Log(line, nullptr, true, reply.data(), static_cast<unsigned>(reply.size()));
        line << " elapsed " << NowMs() - start << '\n';
    }
    std::cout << line.str();
    return result;
}

void Module::FailureReport(const void* request, unsigned size, unsigned tries, int result) const
{
    const bool old = verbose;
    // Log writes nothing while verbose is off, so it is switched on for this one report and then
    // restored.
    verbose = true;
    const Report report(request, size);
    std::ostringstream line;
    Log(line, nullptr, false, report.bytes, ReportSize);
    line << " failed after " << tries << " retries " << ErrorCodeText(result) << '\n';
    std::cout << line.str();
    verbose = old;
}

long long Module::RequestTrace(const void* data, unsigned size) const
{
    if (!verbose)
        return 0;
    const Report request(data, size);
    std::ostringstream line;
    Log(line, nullptr, false, request.bytes, ReportSize);
    std::cout << line.str();
    return NowMs();
}

void Module::SendFailureTrace(int result, unsigned attempt) const
{
    // A module leaving its boot loader is expected to be gone.
    if (!(result == LIBUSB_ERROR_NO_DEVICE && _state == ModuleState::LeavingBootLoader)) {
        std::ostringstream line;
        LogId(line) << " SendData failed " << attempt << '\n';
        std::cout << line.str();
    }
}

void Module::SuccessTrace(const std::vector<uint8_t>& reply, long long start) const
{
    if (!verbose)
        return;
    std::string title;
    const long long elapsed = NowMs() - start;
    // The time is shown with debug on or from 6 ms up: 7 gives "7.000000ms".
    if (debug || elapsed > 5) {
        char text[64];
        std::snprintf(text, sizeof text, "%fms", static_cast<double>(elapsed));
        title = text;
    }
    CheckBuffer(reply.data(), static_cast<unsigned>(reply.size()));
    std::ostringstream line;
    Log(line, title.c_str(), true, reply.data(), static_cast<unsigned>(reply.size()));
    std::cout << line.str();
}

// Sends the request until one send succeeds, then reads for the answer without sending again;
// MultipleSendAndLogAck repeats the request before each read. Returns the bytes sent, a failure
// code, or 0 when the last read gave a notification or nothing. The retries limit the sends and
// the reads separately, and 0 still allows one of each.
int Module::SendAndLogAck(const void* data, unsigned size, std::vector<uint8_t>& reply, unsigned retries,
                          unsigned pause)
{
    if (data == nullptr)
        return LIBUSB_ERROR_INVALID_PARAM;
    reply.reserve(ReportSize);
    const long long start = RequestTrace(data, size);
    HeldHandle held;
    const unsigned tries = std::max(retries, 1u);
    int sent = 0;
    for (unsigned i = 0;; ++i) {
        sent = SendData(held, static_cast<const uint8_t*>(data), size, 1, true);
        if (sent > 0)
            break;
        SendFailureTrace(sent, i);
        Pause(pause);
        if (i + 1 >= tries || Ended(sent))
            return sent;
    }
    int last = 0;
    unsigned reads = 0;
    while (reads < tries) {
        ++reads;
        const int result = ReadData(held, reply, AnswerTimeoutMs, 1, true);
        if (result > 0 && reply[0] != Notification) {
            if (verbose)
                SuccessTrace(reply, start);
            return sent;
        }
        if (result > 0) {
            // A key notification can arrive ahead of the answer. Dropping it would lose a key
            // change, so it is processed here and costs one read.
            OnKeyNotification(reply);
            last = 0;
            continue;
        }
        last = result;
        if (Ended(result))
            break;
    }
    FailureReport(data, size, reads, last);
    return last;
}

int Module::MultipleSendAndLogAck(const void* data, unsigned size, std::vector<uint8_t>& reply, unsigned retries,
                                  unsigned pause)
{
    if (data == nullptr)
        return LIBUSB_ERROR_INVALID_PARAM;
    reply.reserve(ReportSize);
    const long long start = RequestTrace(data, size);
    HeldHandle held;
    const unsigned tries = std::max(retries, 1u);
    int last = 0;
    unsigned i = 0;
    // Each turn is one send and at most one read; a failed send, a notification and a silent read
    // each use one up. With 3 retries the request can go out three times, so it has to be one that
    // the module may receive repeatedly.
    while (i < tries) {
        const unsigned attempt = i++;
        const int sent = SendData(held, static_cast<const uint8_t*>(data), size, 1, true);
        if (sent <= 0) {
            Pause(pause);
            SendFailureTrace(sent, attempt);
            last = sent;
            if (Ended(sent))
                break;
            continue;
        }
        const int result = ReadData(held, reply, AnswerTimeoutMs, 1, true);
        if (result > 0 && reply[0] != Notification) {
            if (verbose)
                SuccessTrace(reply, start);
            return sent;
        }
        if (result > 0) {
            OnKeyNotification(reply);
            // 0 marks a try that ended with a notification; ReadInfo relies on it to leave such a
            // reply alone.
            last = 0;
            continue;
        }
        if (result == 0 && attempt > 0) {
            std::ostringstream line;
            LogId(line) << " ReadAck failed " << attempt << '\n';
            std::cout << line.str();
        }
        last = result;
        if (Ended(result))
            break;
    }
    FailureReport(data, size, i, last);
    return last;
}

int Module::ReadPending()
{
    int count = 0;
    std::vector<uint8_t> scratch;
    while (!_stop.load()) {
        // An attempt of 10 ms without a full report ends the loop. The packets are thrown away,
        // key notifications included, so the next one that OnKeyNotification sees may have a
        // counter ahead of the expected one.
        if (ReadData(scratch, 10, 1, true) <= 0)
            break;
        ++count;
    }
    if (count > 0)
        std::cout << count << " pending packets\n";
    return count;
}

void Module::CheckBuffer(const uint8_t* data, unsigned size)
{
    if (size < 3)
        throw std::runtime_error("buffer too small " + std::to_string(size) + " should at least contain 3");
    // The header is not counted in, so a length of up to size - 1 passes: size 64 accepts 63 and
    // throws at 64. Log copies the packet into a zeroed report before the packet loggers read it.
    if (data[2] >= size)
        throw std::runtime_error("message packet " + std::to_string(data[2]) + " bigger than buffer " +
                                 std::to_string(size));
}

ModulePosition Module::GetPosition() const
{
    // One thread cannot lock a std::mutex twice, so nothing called with _notificationLock held may
    // use this method, nor LogId, LogInfo or Log, which can reach it.
    std::lock_guard<std::mutex> lock(_notificationLock);
    // Byte 3 of the stored notification takes precedence over the identity, which serves until a
    // notification has arrived.
    if (_lastState.size() > 3)
        return static_cast<ModulePosition>(_lastState[3]);
    return _info.position;
}

std::ostream& Module::LogId(std::ostream& os) const
{
    const std::shared_ptr<UsbHandle> handle = TakeHandle();
    // Writing a pointer switches the stream to hexadecimal for the moment it takes; readers
    // of several modules write to the same console, so the text is made on a stream of its own.
    std::ostringstream pointer;
    pointer << static_cast<const void*>(handle ? handle->Get() : nullptr);
    os << pointer.str();
    if ((_info.type & 0xFF) != 0xFF)
        os << ' ' << ModuleTypeHelper::ToLetter(GetType()) << ' ' << ModulePositionHelper::GetLetters(GetPosition());
    return os;
}

std::ostream& Module::LogId(std::ostream& os, const char* title) const
{
    LogId(os);
    if (title != nullptr && *title != '\0')
        os << ' ' << title;
    return os;
}

std::ostream& Module::LogInfo(std::ostream& os) const
{
    LogId(os);
    const uint8_t* version = _info.softwareVersion;
    if (version[1] != 0 || version[2] != 0)
        os << " firmware " << unsigned(version[2]) << '.' << unsigned(version[1]) << '.' << unsigned(version[0]);
    // The hardware version and the serial number are fixed-size fields, written by their size and
    // not up to a terminating zero.
    if ((_info.type & 0xFF) != 0xFF)
        os << " hardware " << std::string(_info.hardwareVersion, sizeof _info.hardwareVersion) << ' '
           << ModuleTypeHelper::ToString(GetType()) << ' ' << ModulePositionHelper::GetName(GetPosition()) << ' '
           << std::string(_info.serialNumber, sizeof _info.serialNumber);
    os << " in " << ModuleStateHelper::GetName(_state) << " state";
    return os;
}

std::ostream& Module::Log(std::ostream& os, const char* title, bool ack, const uint8_t* data, unsigned size) const
{
    if (!verbose || data == nullptr || size == 0 || data[0] != 1)
        return os;
    CheckBuffer(data, size);
    const Report report(data, size);
    LogId(os, title) << ' ';
    if (ack)
        os << "ack ";
    if (System::Log(os, ack, report.bytes) || Led::Log(os, ack, report.bytes) || Oled::Log(os, ack, report.bytes) ||
        Flash::Log(os, ack, report.bytes) || OledRaw::Log(os, ack, report.bytes)) {
        os << '\n';
    } else if (ack) {
        // LogAck needs more than 4 bytes to look at the two mark bytes; the zero-padded report has
        // them even when the packet was shorter.
        Vorduc::Log::LogAck(os, report.bytes, 5) << ' ';
    } else {
        Vorduc::Log::LowLog(os, ack, report.bytes);
    }
    return os;
}

int Module::GetIconsCount(ModuleType type)
{
    switch (type) {
    case ModuleType::A_10Buttons:
    case ModuleType::C_TBar:
        return 20;
    case ModuleType::B_7Buttons:
        return 14;
    default:
        return 0;
    }
}

int Module::GetKeysCount(ModuleType type)
{
    switch (type) {
    case ModuleType::A_10Buttons:
    case ModuleType::G_10Buttons:
        return 18;
    case ModuleType::B_7Buttons:
        return 15;
    case ModuleType::C_TBar:
        return 5;
    case ModuleType::E_10Buttons:
        return 10;
    case ModuleType::F_4Buttons:
        return 4;
    default:
        return 0;
    }
}

// Gives -1 for a key without an icon. On A_10Buttons key 12 is entry 4, icon 8, and key 13 is
// entry 5, icon 1; on C_TBar key 3 gives icon 6.
int Module::GetIconIndexForKey(ModuleType type, int key)
{
    switch (type) {
    case ModuleType::A_10Buttons:
        return key >= 8 && key <= 17 ? moduleA[key - 8] : -1;
    case ModuleType::B_7Buttons:
        return key >= 8 && key <= 14 ? moduleB[key - 8] : -1;
    case ModuleType::C_TBar:
        return key >= 0 && key <= 4 ? moduleT[key] : -1;
    default:
        return -1;
    }
}

void Module::StartReader(uint16_t interval)
{
    // The request goes out when the interval changes, also while a reader is already running.
    if (interval != _interval) {
        _interval = interval;
        _system.StartStateNotifications(interval, 2);
    }
    if (_reader.valid())
        return;
    // No reader is started for this interval to pick up the pending marks, so they are sent once
    // here.
    if (interval == 0xFFFF) {
        _led.SendModified();
        _oled.SendModified();
        _system.WriteParameters();
        return;
    }
    // Keeping the future makes _reader valid, which stops a second start and gives Wait something
    // to wait on.
    _reader = std::async([this] { ProcessThread(); });
}

// Each connected turn sends what was marked since the last one, then reads for a notification, so
// a change set by another thread may wait for the current read to end. An exception that leaves
// the loop ends the reader and stays in the future, since Wait does not fetch it.
void Module::ProcessThread()
{
    std::vector<uint8_t> buffer(ReportSize);
    while (!_stop.load()) {
        // The task survives a lost device: it sleeps in steps of 10 ms until Connect clears the
        // flag or a stop is requested.
        if (_disconnected.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const long long start = NowMs();
        _led.SendModified();
        const ModuleType type = GetType();
        if (type != ModuleType::D_Jog && type != ModuleType::E_10Buttons && type != ModuleType::F_4Buttons)
            _oled.SendModified();
        const long long elapsed = NowMs() - start;
        if (verbose && elapsed > 5) {
            std::ostringstream line;
            LogId(line) << " update led & oledRaw " << elapsed << '\n';
            std::cout << line.str();
        }
        const int result = ReadData(buffer, ReaderTimeoutMs, 2, true);
        if (result == LIBUSB_ERROR_NO_DEVICE) {
            OnDisconnected();
        } else if (result > 0 && buffer[0] == Notification) {
            OnKeyNotification(buffer);
        } else if (result > 0 && debug) {
            std::ostringstream line;
            line << "process thread";
            CheckBuffer(buffer.data(), static_cast<unsigned>(buffer.size()));
            Log(line, nullptr, true, buffer.data(), static_cast<unsigned>(buffer.size()));
            std::cout << line.str();
        }
    }
}

// Compares a notification with the stored one, queues an event for each difference and delivers
// the queue once the lock is released. It can run on the reader or on a thread that waits for an
// answer in SendAndLogAck, so the stored state, the counter and the queue change together under
// the lock.
void Module::OnKeyNotification(std::vector<uint8_t> notification)
{
    // A short notification reads as zeros past its end.
    if (notification.size() < ReportSize)
        notification.resize(ReportSize, 0);
    const uint8_t counter = notification[39];
    unsigned expected = 0;
    bool unexpected = false;
    {
        std::lock_guard<std::mutex> lock(_notificationLock);
        // The first notification is the base for comparison and queues no events, so a key already
        // down at that time is not reported as a press.
        if (_lastState.empty()) {
            _counter = counter;
            _lastState = notification;
            OnNotificationsStarted();
            return;
        }
        // Index n stands for byte n + 3: 33 is byte 36, 35 is byte 38, and 1 to 32 are bytes 4 to
        // 35.
        int changes = CheckState(notification, 33) + CheckJog(notification) + CheckState(notification, 35);
        for (int i = 1; i <= 32; ++i)
            changes += CheckState(notification, i);
        if (changes > 0) {
            _lastState = notification;
            OnAnyButtonChanged();
        }
        // The counter is one byte: 254 is followed by 255, and 255 by 0.
        expected = _counter == 255 ? 0u : _counter + 1u;
        unexpected = counter != expected;
        _counter = counter;
    }
    DispatchEvents();
    if (unexpected) {
        std::ostringstream line;
        line << "Unexpected Counter protocol states: " << unsigned(counter) << " - expected " << expected << '\n';
        std::cout << line.str();
    }
}

void Module::DispatchEvents()
{
    {
        std::lock_guard<std::mutex> lock(_notificationLock);
        // The thread at work calls these too, after the events it took already.
        if (_dispatching)
            return;
        // One thread at a time delivers, which keeps the events in queue order. A handler whose
        // own request meets a notification comes back to this method and returns at once; the new
        // events wait for the loop below.
        _dispatching = true;
    }
    for (;;) {
        InputEvent event;
        {
            std::lock_guard<std::mutex> lock(_notificationLock);
            // Finding the queue empty and clearing the flag happen under one lock: an event queued
            // by another thread is either seen here or delivered by that thread itself.
            if (_events.empty()) {
                _dispatching = false;
                return;
            }
            event = _events.front();
            _events.pop_front();
        }
        try {
            if (event.jog) {
                if (_onJog)
                    _onJog(*this, event.steps, event.value);
            } else {
                OnButtonChanged(event.index, event.value, event.previous);
            }
        } catch (...) {
            // Without this reset a throwing handler would leave the flag set, and later calls
            // would deliver nothing. The events still queued go out with the next call.
            std::lock_guard<std::mutex> lock(_notificationLock);
            _dispatching = false;
            throw;
        }
    }
}

int Module::CheckState(const std::vector<uint8_t>& notification, int index)
{
    // The caller holds _notificationLock, and both vectors have full report size. Index 1 reads
    // byte 4 and reports key 0; index 33 reads byte 36 and reports 32, which OnButtonChanged
    // treats as the lever.
    const std::size_t at = static_cast<std::size_t>(index) + 3;
    if (notification[at] == _lastState[at])
        return 0;
    InputEvent event;
    event.index = index - 1;
    event.value = notification[at];
    event.previous = _lastState[at];
    _events.push_back(event);
    return 1;
}

int Module::CheckJog(const std::vector<uint8_t>& notification)
{
    // Byte 37 holds steps, so a non-zero value is an event even when it repeats the last one,
    // while byte 38 counts when it changes.
    if (notification[37] == 0 && notification[38] == _lastState[38])
        return 0;
    InputEvent event;
    event.jog = true;
    // The byte is read as signed: 0xFF is -1 step.
    event.steps = static_cast<int8_t>(notification[37]);
    event.value = notification[38];
    _events.push_back(event);
    return 1;
}

void Module::OnButtonChanged(int index, uint8_t value, uint8_t)
{
    if (_onChange)
        _onChange(*this, index, value);
    if (index == 32) {
        if (_onLever)
            _onLever(*this, value);
    } else if (_onButtonPressed) {
        // The cast checks nothing: a byte without a KeyState name reaches the handler as it is. So
        // does index 34, which CheckState reports for byte 38 and KeysValidation drops.
        _onButtonPressed(*this, index, static_cast<KeyState>(value));
    }
}

} // namespace Oru::DevireController::Vorduc
