#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// One simulated oven: its shadow (device part, control part, recipe programme, version), the
// thermal model and the cooking state machine. Pure logic on an oven clock that the simulator
// advances, so tests can drive it without a broker or real time.
class TBOven {
public:
    struct Identity {
        std::string did;
        std::string key;
        long long productId = 0;
        std::string productModel;
        std::string osVersion;
        std::string ecuVersion;
        std::string appVersion;
    };

    // Documents the oven wants sent, in order: reported shadows, temperature lists, events.
    struct Output {
        enum Kind { Reported, OnlineEvent } kind = Reported;
        nlohmann::json document;
    };

    TBOven(Identity identity, long long clockMs);

    const Identity& identity() const { return m_id; }
    bool online() const { return m_online; }
    long long version() const { return m_version; }

    // A desired-state document from the app (command or query). Bad documents change nothing and
    // return false with the reason.
    bool applyDesired(const nlohmann::json& document, std::vector<Output>* out, std::string* reason);

    // One line of the control surface ("door open", "fault 193", ...); false with a reason when unknown.
    bool control(const std::string& line, std::vector<Output>* out, std::string* reason);

    // Advances the oven clock by seconds (already multiplied by the time factor).
    void advance(double seconds, std::vector<Output>* out);

    // Announces the elapsed time again in a report of its own (the time factor changed, so a
    // phone's count of the oven's seconds is no longer right). Nothing while idle.
    void announceClock(std::vector<Output>* out);

    // Sets where the oven streams its camera once asked (filled in by the simulator).
    void setStreamUrl(const std::string& url, std::vector<Output>* out);

    nlohmann::json reportedDocument() const;
    nlohmann::json tempListDocument() const;

    // How much oven time passes between two reports while only temperatures and clocks move.
    void setReportEvery(double seconds) { m_reportEvery = seconds; }
    long long clockMs() const { return m_clockMs; }

    // The three forms of the binding QR text the app accepts.
    std::string qrJson() const;
    std::string qrUrl() const;
    std::string qrEncoded() const;

private:
    void publishState(std::vector<Output>* out);
    void refuse(const std::string& why, std::vector<Output>* out);
    void startProgram(const nlohmann::json& c, std::vector<Output>* out);
    void modifyProgram(const nlohmann::json& c, std::vector<Output>* out);
    void stopProgram(int cookingStatus, std::vector<Output>* out);
    void beginCooking();
    void restartClock();
    void step(double seconds, std::vector<Output>* out);
    void sample();
    bool working() const { return m_ovenStatus == 1; }
    int toUnit(double celsius) const;
    double fromUnit(long long value) const;

    Identity m_id;
    long long m_clockMs;
    bool m_online = true;
    long long m_version = 1;
    int m_lastAction = 0;
    int m_bizError = 0;

    // device part (temperatures held in °C, reported in the oven's unit)
    double m_ovenTemp = 25;
    double m_probeTemp = 25;
    int m_door = 0;
    int m_remoteControl = 0;
    int m_error = 0;
    int m_probeInsert = 0;
    int m_loadedFood = 0;
    int m_tempUnit = 0;
    int m_ovenStatus = 0;
    int m_cookingStatus = 0;
    std::string m_pullLiveUrl;

    // control part
    nlohmann::json m_control;
    double m_targetC = 0;      // heating target
    double m_probeTargetC = 0; // probe target
    long long m_statusSinceMs = 0;
    // Oven milliseconds the programme has cooked, new times and continuing included.
    long long m_cookedMs = 0;
    double m_sampleClock = 0;
    double m_reportClock = 0;
    double m_reportEvery = 1.0;
    // The temperature history in °C, reported in the oven's unit of the moment, so a unit switch
    // turns the whole history with it.
    struct Sample {
        long long timestamp;
        double celsius;
    };
    std::vector<Sample> m_ovenTempList;
    std::vector<Sample> m_probeTempList;
    nlohmann::json temperatureList(const std::vector<Sample>& samples) const;
};
