#pragma once

#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "qn/SoundConParam.h"
#include "zt/ZTUtils.h"

// How the controller finds a row of the game's sound table. The game specialises it for its row
// type (the framework does not know the game's tables):
//
//   template <> struct QNSoundTable<SoundTemplate> {
//       static SoundTemplate* find(const std::string& key);  // null when absent
//   };
//
// A row has the columns Files (":"-separated paths), PlayMode, Duration, Delay, Loop, BlockedBy
// (","-separated keys) and Volume.
template <typename Row>
struct QNSoundTable;

// Plays sounds by sound key: picks one of the key's files by its play mode, preloads it, starts
// it at once or after a delay, stops it after a duration, refuses it while a blocking key is
// active, fades it, and unloads what is no longer needed. Timing runs on a 0.1 s tick of the
// director's scheduler. Main thread only.
template <typename Row>
class QNAudioControllerT : public engine::Ref {
public:
    static constexpr float kTickInterval = 0.1f;
    static constexpr const char* kTickKey = "QNAudioControllerT::tick";

    static QNAudioControllerT* create() {
        auto* controller = engine::create<QNAudioControllerT>();
        return controller;
    }

    QNAudioControllerT() = default;

    ~QNAudioControllerT() override {
        for (const std::string& fade : fades_) {
            ZTUtils::breakEffectVolumeFade(fade);
        }
        if (tickScheduled_) {
            engine::Director::getInstance()->getScheduler()->unschedule(kTickKey, this);
        }
    }

    // With the row's duration, delay, loop and volume; -1 when the key is not in the table.
    int play(const std::string& key) {
        Row* row = QNSoundTable<Row>::find(key);
        if (row == nullptr) {
            return -1;
        }
        return play(key, row->Duration, row->Delay, row->Loop, row, row->Volume);
    }

    // With explicit values; `row` null means: looked up (-1 when absent). Returns the id of the
    // sound started now, or for a delayed start the id of the key's previous sound.
    int play(const std::string& key, float duration, float delay, bool loop, Row* row,
             float volume) {
        startTicking();
        if (row == nullptr) {
            row = QNSoundTable<Row>::find(key);
            if (row == nullptr) {
                return -1;
            }
        }
        if (isBlocked(*row)) {
            return -1;
        }
        preloadOne(key);
        const std::string path = getSoundFilePath(key, row);
        SoundConParam* param = getFreeConParam(key);
        int state = SoundConParam::Idle;
        if (delay > 0) {
            state = SoundConParam::Waiting;
        } else if (duration > 0) {
            state = SoundConParam::Timed;
        }
        param->effectKey = ZTUtils::getEffectKeyByFileName(path);
        param->duration = duration;
        param->delay = delay;
        param->paused = false;
        param->loop = loop;
        param->volume = volume;
        param->state = state;
        if (state == SoundConParam::Idle) {
            param->soundId = ZTUtils::playEffect(param->effectKey, loop, volume);
            param->state = SoundConParam::Done;
        } else if (state == SoundConParam::Timed) {
            param->soundId = ZTUtils::playEffect(param->effectKey, loop, volume);
        }
        return param->soundId;
    }

    // Registers every file of the key once (files shared by keys are counted, not reloaded).
    void preloadOne(const std::string& key) {
        if (params_.count(key) != 0) {
            return;
        }
        getFreeConParam(key);
        Row* row = QNSoundTable<Row>::find(key);
        if (row == nullptr) {
            return;
        }
        std::vector<std::string> files;
        split(row->Files, ":", files);
        for (const std::string& file : files) {
            if (preloadCounts_.count(file) == 0) {
                ZTUtils::addEffect(file);
            }
            ++preloadCounts_[file];
        }
    }

    // One of the key's files: "Order" walks them in turn, "NoRepetitionRandom" never picks the
    // same file twice running (with two or more), anything else is a plain random pick.
    std::string getSoundFilePath(const std::string& key, Row* row) {
        if (row == nullptr) {
            row = QNSoundTable<Row>::find(key);
            if (row == nullptr) {
                return std::string();
            }
        }
        std::vector<std::string> files;
        split(row->Files, ":", files);
        const int count = static_cast<int>(files.size());
        const int drawn = ZTUtils::randomInt(count);
        auto stored = pickIndex_.find(key);
        if (row->PlayMode == "Order") {
            if (stored == pickIndex_.end()) {
                pickIndex_[key] = 0;
                return files[0];
            }
            int next = stored->second + 1;
            if (next >= count || next < 0) {
                next = 0;
            }
            stored->second = next;
            return files[static_cast<std::size_t>(next)];
        }
        if (row->PlayMode == "NoRepetitionRandom") {
            if (stored == pickIndex_.end()) {
                pickIndex_[key] = drawn;
                return files[static_cast<std::size_t>(drawn)];
            }
            if (count < 2) {
                return files[static_cast<std::size_t>(drawn)];
            }
            std::vector<int> others;
            for (int i = 0; i < count; ++i) {
                if (i != stored->second) {
                    others.push_back(i);
                }
            }
            const int pick = others[static_cast<std::size_t>(
                ZTUtils::randomInt(static_cast<int>(others.size())))];
            stored->second = pick;
            return files[static_cast<std::size_t>(pick)];
        }
        return files[static_cast<std::size_t>(drawn)];
    }

    // The key's record, made with the initial values when missing.
    SoundConParam* getFreeConParam(const std::string& key) {
        std::unique_ptr<SoundConParam>& param = params_[key];
        if (!param) {
            param = std::make_unique<SoundConParam>();
        }
        return param.get();
    }

    // The key's record, null when it has none (never makes one).
    SoundConParam* findConParam(const std::string& key) const {
        auto it = params_.find(key);
        return it == params_.end() ? nullptr : it->second.get();
    }

    void stop(const std::string& key) {
        SoundConParam* param = findConParam(key);
        if (param == nullptr) {
            return;
        }
        param->paused = false;
        param->state = SoundConParam::Done;
        ZTUtils::stopEffect(param->soundId);
    }

    // Every record stopped, the music and every effect too (before a scene change).
    void stopAll() {
        for (auto& entry : params_) {
            entry.second->paused = false;
            entry.second->state = SoundConParam::Done;
        }
        ZTUtils::stopBackgroundMusic();
        ZTUtils::stopAllEffect();
    }

    // Fades the key's current sound; at the end the key is stopped when `stopAtEnd`, then `done`.
    void setVolumeFadeTo(const std::string& key, float duration, float toVolume, float delay,
                         bool stopAtEnd, const std::function<void()>& done = nullptr) {
        SoundConParam* param = findConParam(key);
        const int id = param != nullptr ? param->soundId : -1;
        auto timerKey = std::make_shared<std::string>();
        auto finished = [this, key, stopAtEnd, done, timerKey]() {
            fades_.erase(*timerKey);
            if (stopAtEnd) {
                stop(key);
            }
            if (done) {
                done();
            }
        };
        *timerKey =
            ZTUtils::setEffectVolumeFadeTo(id, duration, toVolume, delay, stopAtEnd, finished);
        fades_.insert(*timerKey);
    }

    // Music by sound key; a negative volume means the row's.
    void playBackgroundMusic(const std::string& key, float volume = -1.0f) {
        Row* row = QNSoundTable<Row>::find(key);
        if (row == nullptr) {
            return;
        }
        if (volume < 0) {
            volume = row->Volume;
        }
        ZTUtils::playBackgroundMusic(getSoundFilePath(key, row), volume);
    }

    // Drops every record and loaded file that the listed keys do not need.
    void clearAllExcept(const std::vector<std::string>& keys) {
        std::vector<std::string> files;
        for (const std::string& key : keys) {
            if (Row* row = QNSoundTable<Row>::find(key)) {
                split(row->Files, ":", files);
            }
        }
        const std::set<std::string> kept(keys.begin(), keys.end());
        for (auto it = params_.begin(); it != params_.end();) {
            it = kept.count(it->first) != 0 ? std::next(it) : params_.erase(it);
        }
        ZTUtils::clearAllEffectExcept(files);
        preloadCounts_.clear();
        pickIndex_.clear();
    }

    // Null-terminated list of keys; a null `first` keeps nothing.
    void clearAllExcept(const char* first, ...) {
        std::vector<std::string> keys;
        va_list rest;
        va_start(rest, first);
        for (const char* key = first; key != nullptr; key = va_arg(rest, const char*)) {
            keys.emplace_back(key);
        }
        va_end(rest);
        clearAllExcept(keys);
    }

    // Starts waiting sounds whose delay ran out and stops timed sounds whose duration did.
    void tick(float dt) {
        for (auto& entry : params_) {
            SoundConParam& param = *entry.second;
            if (param.paused) {
                continue;
            }
            if (param.state == SoundConParam::Waiting) {
                param.delay -= dt;
                if (param.delay <= 0) {
                    param.soundId = ZTUtils::playEffect(param.effectKey, param.loop, param.volume);
                    param.state = param.duration <= 0 ? SoundConParam::Done : SoundConParam::Timed;
                }
            } else if (param.state == SoundConParam::Timed) {
                param.duration -= dt;
                if (param.duration < 0) {
                    ZTUtils::stopEffect(param.soundId);
                    param.state = SoundConParam::Done;
                }
            }
        }
    }

    // Cuts at every occurrence of the whole separator; empty pieces stay, and the piece after the
    // last separator is always added ("a::b" -> a, "", b; "a:" -> a, "").
    static void split(const std::string& text, const std::string& separator,
                      std::vector<std::string>& out) {
        if (separator.empty()) {
            out.push_back(text);
            return;
        }
        std::size_t start = 0;
        for (std::size_t at = text.find(separator); at != std::string::npos;
             at = text.find(separator, start)) {
            out.push_back(text.substr(start, at - start));
            start = at + separator.size();
        }
        out.push_back(text.substr(start));
    }

    // Back to a freshly made controller: no records, counts, picks, fades or tick. Tests that
    // reset the sound layer under the controller reset it too, or its records would keep their
    // files from being registered again.
    void resetForTesting() {
        for (const std::string& fade : fades_) {
            ZTUtils::breakEffectVolumeFade(fade);
        }
        fades_.clear();
        if (tickScheduled_) {
            engine::Director::getInstance()->getScheduler()->unschedule(kTickKey, this);
            tickScheduled_ = false;
        }
        params_.clear();
        preloadCounts_.clear();
        pickIndex_.clear();
    }

    // ---- Looking in (tests, diagnostics) ------------------------------------------------------

    int getPreloadCount(const std::string& path) const {
        auto it = preloadCounts_.find(path);
        return it == preloadCounts_.end() ? 0 : it->second;
    }
    std::size_t getConParamCount() const { return params_.size(); }
    bool isTickScheduled() const { return tickScheduled_; }

private:
    // The first play seeds the random picks; the tick is armed again should the scheduler have
    // been cleared since (a director reset).
    void startTicking() {
        engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        if (!tickScheduled_) {
            ZTUtils::randomize();
        }
        if (!tickScheduled_ || !scheduler->isScheduled(kTickKey, this)) {
            scheduler->schedule([this](float dt) { tick(dt); }, this, kTickInterval,
                                engine::kRepeatForever, 0.0f, false, kTickKey);
            tickScheduled_ = true;
        }
    }

    // Whether a key of the row's BlockedBy list is timed or still sounding.
    bool isBlocked(const Row& row) const {
        if (row.BlockedBy.empty()) {
            return false;
        }
        std::vector<std::string> blockers;
        split(row.BlockedBy, ",", blockers);
        for (const std::string& blocker : blockers) {
            const SoundConParam* param = findConParam(blocker);
            if (param != nullptr &&
                (param->state == SoundConParam::Timed || ZTUtils::isEffectPlaying(param->soundId) ||
                 ZTUtils::isEffectPaused(param->soundId))) {
                return true;
            }
        }
        return false;
    }

    std::map<std::string, std::unique_ptr<SoundConParam>> params_;
    std::map<std::string, int> preloadCounts_;
    std::map<std::string, int> pickIndex_;
    std::set<std::string> fades_;
    bool tickScheduled_ = false;
};
