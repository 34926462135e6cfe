/*
 * Turns skeleton JSON text into a SkeletonData, or into null plus an error text.
 * readSkeletonDataFile loads the text and hands it to readSkeletonData, which parses it and runs a
 * Reader over the document. The order inside Reader::read matters: slots look up bones, skins look
 * up slots, linked meshes need the finished skins, and animations look up bones, slots and events.
 * Bone and attachment geometry is multiplied by scale_ while it is read; angles, scale factors and
 * texture coordinates are not. A name that cannot be resolved throws ReadError, while many missing
 * or mistyped scalar fields fall back to a default.
 */
#include "engine/skeleton/SkeletonJson.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "engine/data/FileUtils.h"
#include "engine/data/JsonReader.h"
#include "engine/skeleton/Animation.h"

namespace engine::skeleton {

namespace {

using Value = rapidjson::Value;

// Thrown inside the reader only; readSkeletonData turns it into the error text.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Null for a non-object as well as for a missing key, so callers may pass a value of unknown type;
// rapidjson's own FindMember asserts on a non-object.
const Value* member(const Value& object, const char* name) {
    if (!object.IsObject()) {
        return nullptr;
    }
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

float getFloat(const Value& object, const char* name, float fallback) {
    const Value* v = member(object, name);
    if (v == nullptr || !v->IsNumber()) {
        return fallback;
    }
    double d = v->GetDouble();
    // Infinite, NaN or enormous numbers give the fallback. The limit of 1e30 lies well under the
    // largest float (about 3.4e38), which leaves room for the multiplication by the scale
    // afterwards.
    return std::isfinite(d) && std::fabs(d) < 1e30 ? float(d) : fallback;
}

int getInt(const Value& object, const char* name, int fallback) {
    const Value* v = member(object, name);
    if (v == nullptr || !v->IsNumber()) {
        return fallback;
    }
    double d = v->GetDouble();
    // The range is tested before the cast because converting a double that does not fit in an int
    // is undefined. NaN fails both comparisons and gives the fallback; fractions are cut towards
    // zero, so 2.7 reads as 2.
    return d > -2e9 && d < 2e9 ? int(d) : fallback;
}

bool getBool(const Value& object, const char* name, bool fallback) {
    const Value* v = member(object, name);
    // Accepts a real JSON boolean only: a 1 or "true" gives the fallback.
    return v != nullptr && v->IsBool() ? v->GetBool() : fallback;
}

std::string getString(const Value& object, const char* name, const std::string& fallback) {
    const Value* v = member(object, name);
    // Built from pointer and length, so a string with an embedded zero character is kept whole.
    return v != nullptr && v->IsString() ? std::string(v->GetString(), v->GetStringLength())
                                         : fallback;
}

const Value* getArray(const Value& object, const char* name) {
    const Value* v = member(object, name);
    return v != nullptr && v->IsArray() ? v : nullptr;
}

const Value* getObject(const Value& object, const char* name) {
    const Value* v = member(object, name);
    return v != nullptr && v->IsObject() ? v : nullptr;
}

// Stricter than the scalar getters: a missing or non-array member gives an empty vector, but one
// non-number inside the array throws. A skipped item would shift the numbers after it, and meshes
// read meaning from position.
std::vector<float> floatArray(const Value& object, const char* name, float scale = 1) {
    std::vector<float> out;
    if (const Value* array = getArray(object, name)) {
        out.reserve(array->Size());
        for (const auto& item : array->GetArray()) {
            if (!item.IsNumber()) {
                throw ReadError(std::string("non-number in ") + name);
            }
            out.push_back(float(item.GetDouble()) * scale);
        }
    }
    return out;
}

// Reads the two characters at `at` and `at + 1` without a length check, so the caller must have
// tested the size first, as parseColor does. "c8" gives 12 * 16 + 8 = 200.
int hexByte(const std::string& text, size_t at) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    int hi = digit(text[at]);
    int lo = digit(text[at + 1]);
    if (hi < 0 || lo < 0) {
        throw ReadError("bad colour: " + text);
    }
    return hi * 16 + lo;
}

// "rrggbbaa" (alpha optional).
Color4F parseColor(const std::string& text) {
    if (text.size() != 8 && text.size() != 6) {
        throw ReadError("bad colour: " + text);
    }
    // Six digits mean full opacity. For "ff800040" the alpha digits are "40", so alpha is 64 /
    // 255, about 0.25, and green is 128 / 255, about 0.5.
    float a = text.size() == 8 ? float(hexByte(text, 6)) / 255 : 1;
    return Color4F(float(hexByte(text, 0)) / 255, float(hexByte(text, 2)) / 255,
                   float(hexByte(text, 4)) / 255, a);
}

// A missing, empty or non-string colour is opaque white, which leaves a tint unchanged; text that
// is present but malformed throws.
Color4F getColor(const Value& object, const char* name) {
    std::string text = getString(object, name, "");
    return text.empty() ? Color4F(1, 1, 1, 1) : parseColor(text);
}

// Call it after addFrame, as `frame` must be the index of the key just added. The curve comes in
// three forms: the word "stepped", an array of four control values, or a number with the other
// three values beside it in the key. Without a curve, or with an unknown word or a shorter array,
// the timeline keeps what addFrame gave it.
void readCurve(const Value& key, CurveTimeline& timeline, size_t frame) {
    const Value* curve = member(key, "curve");
    if (curve == nullptr) {
        return;
    }
    if (curve->IsString()) {
        if (std::string(curve->GetString()) == "stepped") {
            timeline.setStepped(frame);
        }
    } else if (curve->IsArray() && curve->Size() >= 4) {
        float p[4];
        for (rapidjson::SizeType i = 0; i < 4; ++i) {
            p[i] = (*curve)[i].IsNumber() ? float((*curve)[i].GetDouble()) : 0;
        }
        timeline.setCurve(frame, p[0], p[1], p[2], p[3]);
    } else if (curve->IsNumber()) {
        // Here "curve" is the first control value itself: {"curve": 0.25, "c3": 0.75} calls
        // setCurve with 0.25, 0, 0.75, 1.
        timeline.setCurve(frame, float(curve->GetDouble()), getFloat(key, "c2", 0),
                          getFloat(key, "c3", 1), getFloat(key, "c4", 1));
    }
}

// Returns the key's time after checking that it does not go back. Equal times pass, and a missing
// time counts as 0, which works only while the previous time is still 0: times 0, 0.5, 0.5 are
// accepted, but a key without a time after 0.5 throws.
float keyTime(const Value& key, float previous) {
    float time = getFloat(key, "time", 0);
    if (time < 0 || time < previous) {
        throw ReadError("keys out of time order");
    }
    return time;
}

// Checks the type so that the read functions can call GetArray, which rapidjson allows on arrays
// only. It returns the value it was given, not a copy.
const Value& keysOf(const Value& value, const std::string& what) {
    if (!value.IsArray()) {
        throw ReadError(what + " keys are not a list");
    }
    return value;
}

// Holds the state of a single read. The name maps and linked_ are not cleared afterwards, so a
// second document needs a new Reader; otherwise its bones would clash with names left from the
// first.
class Reader {
public:
    Reader(AttachmentLoader* loader, float scale) : loader_(loader), scale_(scale) {}

    std::unique_ptr<SkeletonData> read(const Value& root) {
        if (!root.IsObject()) {
            throw ReadError("not a skeleton object");
        }
        data_ = std::make_unique<SkeletonData>();
        // The header object is optional; without it the size stays 0 and the version empty. Width
        // and height are stored in the file's units, without scale_.
        if (const Value* info = getObject(root, "skeleton")) {
            data_->width = getFloat(*info, "width", 0);
            data_->height = getFloat(*info, "height", 0);
            data_->version = getString(*info, "spine", "");
        }
        readBones(root);
        readSlots(root);
        readSkins(root);
        resolveLinkedMeshes();
        readEvents(root);
        readAnimations(root);
        // The explicit move is needed because data_ is a member, and a unique_ptr member is not
        // moved by a plain return.
        return std::move(data_);
    }

private:
    // Builds the bone list in file order. A parent is searched for among the bones already read,
    // so a child listed before its parent is refused, and this is what gives SkeletonData its
    // parents-before-children order.
    void readBones(const Value& root) {
        const Value* bones = getArray(root, "bones");
        if (bones == nullptr || bones->Empty()) {
            throw ReadError("no bones");
        }
        for (const auto& json : bones->GetArray()) {
            auto bone = std::make_unique<BoneData>();
            bone->index = int(data_->bones.size());
            bone->name = getString(json, "name", "");
            if (bone->name.empty()) {
                throw ReadError("bone without a name");
            }
            if (boneIndex_.count(bone->name) != 0) {
                throw ReadError("bone named twice: " + bone->name);
            }
            std::string parent = getString(json, "parent", "");
            if (!parent.empty()) {
                int parentIndex = findBone(parent);
                if (parentIndex < 0) {
                    throw ReadError("parent bone not found: " + parent);
                }
                // The pointer survives later push_backs: growing the vector moves the unique_ptrs,
                // not the BoneData they own.
                bone->parent = data_->bones[size_t(parentIndex)].get();
            } else if (!data_->bones.empty()) {
                // The first bone cannot name a parent, since none is there to find, and later
                // bones must name one. The root is therefore always index 0, and there is exactly
                // one.
                throw ReadError("second root bone: " + bone->name);
            }
            bone->length = getFloat(json, "length", 0) * scale_;
            bone->x = getFloat(json, "x", 0) * scale_;
            bone->y = getFloat(json, "y", 0) * scale_;
            bone->rotation = getFloat(json, "rotation", 0);
            bone->scaleX = getFloat(json, "scaleX", 1);
            bone->scaleY = getFloat(json, "scaleY", 1);
            bone->inheritScale = getBool(json, "inheritScale", true);
            bone->inheritRotation = getBool(json, "inheritRotation", true);
            // The transform word is applied after the two booleans and can only switch inheritance
            // off: "noScale" with "inheritRotation": false ends with both off. "normal" and
            // unknown words leave the booleans as read.
            std::string transform = getString(json, "transform", "normal");
            if (transform == "onlyTranslation") {
                bone->inheritScale = bone->inheritRotation = false;
            } else if (transform == "noRotationOrReflection") {
                bone->inheritRotation = false;
            } else if (transform == "noScale" || transform == "noScaleOrReflection") {
                bone->inheritScale = false;
            }
            // Registered after the parent lookup, so a bone that names itself as parent is
            // reported as not found instead of pointing at itself.
            boneIndex_[bone->name] = bone->index;
            data_->bones.push_back(std::move(bone));
        }
    }

    // Large skeletons are looked up by name often while reading: maps, not scans.
    int findBone(const std::string& name) const {
        auto it = boneIndex_.find(name);
        return it == boneIndex_.end() ? -1 : it->second;
    }
    int findSlot(const std::string& name) const {
        auto it = slotIndex_.find(name);
        return it == slotIndex_.end() ? -1 : it->second;
    }

    // Slots are optional, unlike bones. File order becomes the slot index, which serves as the
    // setup draw order and as the key for skins and timelines.
    void readSlots(const Value& root) {
        const Value* slots = getArray(root, "slots");
        if (slots == nullptr) {
            return;
        }
        for (const auto& json : slots->GetArray()) {
            auto slot = std::make_unique<SlotData>();
            slot->index = int(data_->slots.size());
            slot->name = getString(json, "name", "");
            if (slot->name.empty()) {
                throw ReadError("slot without a name");
            }
            if (slotIndex_.count(slot->name) != 0) {
                throw ReadError("slot named twice: " + slot->name);
            }
            std::string boneName = getString(json, "bone", "");
            int boneIndex = findBone(boneName);
            // A slot without a "bone" also ends here, because readBones refuses empty names and
            // the lookup for "" finds nothing.
            if (boneIndex < 0) {
                throw ReadError("slot bone not found: " + boneName);
            }
            slot->bone = data_->bones[size_t(boneIndex)].get();
            slot->color = getColor(json, "color");
            // Kept as text and not checked here, since the skins that hold the attachments are
            // read after the slots.
            slot->attachmentName = getString(json, "attachment", "");
            std::string blend = getString(json, "blend", "normal");
            // The boolean form wins over the word: "blend": "screen" with "additive": true gives
            // Additive. An unknown word leaves Normal.
            if (blend == "additive" || getBool(json, "additive", false)) {
                slot->blendMode = BlendMode::Additive;
            } else if (blend == "multiply") {
                slot->blendMode = BlendMode::Multiply;
            } else if (blend == "screen") {
                slot->blendMode = BlendMode::Screen;
            }
            slotIndex_[slot->name] = slot->index;
            data_->slots.push_back(std::move(slot));
        }
    }

    // Accepts two layouts: an object whose keys are skin names and whose values are slot tables,
    // or a list of entries with "name" and "attachments". Both end in readSkin with a name and a
    // slot table.
    void readSkins(const Value& root) {
        const Value* skins = member(root, "skins");
        if (skins == nullptr) {
            return;
        }
        if (skins->IsObject()) {
            for (const auto& entry : skins->GetObject()) {
                readSkin(std::string(entry.name.GetString(), entry.name.GetStringLength()),
                         entry.value);
            }
        } else if (skins->IsArray()) {
            for (const auto& entry : skins->GetArray()) {
                const Value* attachments = getObject(entry, "attachments");
                // Stands in for a missing "attachments" table, so a listed skin without one still
                // becomes an empty skin that can be found by name. It must be an object value to
                // pass readSkin's type check.
                static const Value empty(rapidjson::kObjectType);
                readSkin(getString(entry, "name", ""), attachments ? *attachments : empty);
            }
        } else {
            throw ReadError("skins are neither an object nor a list");
        }
    }

    // Walks slot name, then attachment key, and stores results by slot index. The skin joins data_
    // after it is filled, so a failure part way leaves no half-read skin in the list.
    void readSkin(const std::string& name, const Value& slots) {
        if (!slots.IsObject()) {
            throw ReadError("skin is not an object: " + name);
        }
        if (data_->findSkin(name) != nullptr) {
            throw ReadError("skin named twice: " + name);
        }
        auto skin = std::make_unique<Skin>(name);
        for (const auto& slotEntry : slots.GetObject()) {
            std::string slotName(slotEntry.name.GetString(), slotEntry.name.GetStringLength());
            int slotIndex = findSlot(slotName);
            if (slotIndex < 0) {
                throw ReadError("skin slot not found: " + slotName);
            }
            if (!slotEntry.value.IsObject()) {
                throw ReadError("skin slot is not an object: " + slotName);
            }
            for (const auto& entry : slotEntry.value.GetObject()) {
                std::string key(entry.name.GetString(), entry.name.GetStringLength());
                // Null means a kind that is not drawn: the key is left out of the skin, and a
                // later lookup for it returns null. Real failures throw instead.
                if (auto attachment = readAttachment(entry.value, key, slotIndex)) {
                    skin->addAttachment(slotIndex, key, std::move(attachment));
                }
            }
        }
        if (name == "default") {
            // Taken before the move below empties `skin`; the address stays right because moving a
            // unique_ptr does not move the Skin.
            data_->defaultSkin = skin.get();
        }
        data_->skins.push_back(std::move(skin));
    }

    std::unique_ptr<Attachment> readAttachment(const Value& json, const std::string& key,
                                               int slotIndex) {
        if (!json.IsObject()) {
            throw ReadError("attachment is not an object: " + key);
        }
        // The name falls back to the key, and the path to the name. Under key "head", {"name":
        // "head-red"} gives name and path "head-red", while the skin still stores it as "head".
        std::string name = getString(json, "name", key);
        std::string path = getString(json, "path", name);
        std::string typeName = getString(json, "type", "region");
        AttachmentType type;
        if (typeName == "region") {
            type = AttachmentType::Region;
        } else if (typeName == "mesh") {
            type = AttachmentType::Mesh;
        } else if (typeName == "skinnedmesh" || typeName == "weightedmesh") {
            type = AttachmentType::WeightedMesh;
        } else if (typeName == "linkedmesh") {
            type = AttachmentType::LinkedMesh;
        } else if (typeName == "weightedlinkedmesh") {
            type = AttachmentType::WeightedLinkedMesh;
        } else if (typeName == "boundingbox") {
            type = AttachmentType::BoundingBox;
        } else {
            return nullptr;  // kinds we do not draw (paths, points, clipping) are left out
        }
        if (type == AttachmentType::Mesh) {
            // A mesh with more vertex numbers than texture coordinates carries weights.
            auto uvs = getArray(json, "uvs");
            auto vertices = getArray(json, "vertices");
            // Four plain vertices have 8 texture numbers and 8 vertex numbers. With one bone each,
            // a vertex takes a count plus four numbers, so the list has 20, and 20 > 8 marks it as
            // weighted. This must be settled before the loader call, which receives the type.
            if (uvs != nullptr && vertices != nullptr && vertices->Size() > uvs->Size()) {
                type = AttachmentType::WeightedMesh;
            }
        }
        std::string error;
        std::unique_ptr<Attachment> attachment = loader_->newAttachment(type, name, path, &error);
        if (attachment == nullptr) {
            throw ReadError(error.empty() ? "attachment not made: " + name : error);
        }
        // The static_casts below rely on the loader returning the class that belongs to the
        // requested type, so a new loader must keep that pairing.
        switch (type) {
            case AttachmentType::Region:
                readRegion(json, static_cast<RegionAttachment&>(*attachment));
                break;
            case AttachmentType::Mesh:
            case AttachmentType::WeightedMesh:
                readMesh(json, static_cast<MeshAttachment&>(*attachment));
                break;
            case AttachmentType::LinkedMesh:
            case AttachmentType::WeightedLinkedMesh: {
                auto& mesh = static_cast<MeshAttachment&>(*attachment);
                mesh.color = getColor(json, "color");
                mesh.width = getFloat(json, "width", 0) * scale_;
                mesh.height = getFloat(json, "height", 0) * scale_;
                mesh.parentName = getString(json, "parent", "");
                mesh.skinName = getString(json, "skin", "default");
                if (mesh.parentName.empty()) {
                    throw ReadError("linked mesh without a parent: " + name);
                }
                // The parent may come later in this skin or in one not read yet, so the link is
                // only noted here and resolveLinkedMeshes joins the two afterwards. No vertices,
                // uvs or triangles are read for a linked mesh.
                linked_.push_back({&mesh, slotIndex});
                break;
            }
            case AttachmentType::BoundingBox:
                static_cast<BoundingBoxAttachment&>(*attachment).vertices =
                    floatArray(json, "vertices", scale_);
                break;
        }
        return attachment;
    }

    void readRegion(const Value& json, RegionAttachment& region) {
        region.x = getFloat(json, "x", 0) * scale_;
        region.y = getFloat(json, "y", 0) * scale_;
        region.scaleX = getFloat(json, "scaleX", 1);
        region.scaleY = getFloat(json, "scaleY", 1);
        region.rotation = getFloat(json, "rotation", 0);
        // The default of 32 is in file units and is scaled too: at scale 0.5 a region without a
        // width becomes 16 wide.
        region.width = getFloat(json, "width", 32) * scale_;
        region.height = getFloat(json, "height", 32) * scale_;
        region.color = getColor(json, "color");
        // Called last, once position, scale, rotation and size are set.
        region.updateOffset();
    }

    void readMesh(const Value& json, MeshAttachment& mesh) {
        mesh.color = getColor(json, "color");
        mesh.width = getFloat(json, "width", 0) * scale_;
        mesh.height = getFloat(json, "height", 0) * scale_;
        mesh.hullLength = getInt(json, "hull", 0);
        mesh.regionUVs = floatArray(json, "uvs");
        // Texture coordinates come in pairs, so an odd count is an error. The upper limit of
        // 131072 numbers means at most 65536 vertices, which keeps the highest index, 65535,
        // within the unsigned short used for triangles.
        if (mesh.regionUVs.size() % 2 != 0 || mesh.regionUVs.size() > 2 * 65536) {
            throw ReadError("bad mesh uvs: " + mesh.getName());
        }
        size_t vertexCount = mesh.regionUVs.size() / 2;
        // Read without the scale because a weighted list mixes lengths with bone counts, bone
        // indexes and weights, and scaling those would ruin them. Each branch below scales the
        // lengths itself.
        std::vector<float> vertices = floatArray(json, "vertices");
        if (!mesh.isWeighted()) {
            if (vertices.size() != vertexCount * 2) {
                throw ReadError("mesh vertices do not match its uvs: " + mesh.getName());
            }
            for (float& v : vertices) {
                v *= scale_;
            }
            mesh.vertices = std::move(vertices);
        } else {
            // Each vertex is a bone count followed by bone, x, y, weight for each bone. At scale
            // 0.5 the numbers 2, 0, 10, 5, 0.25, 3, -4, 8, 0.75 append 2, 0, 3 to mesh.bones and
            // 5, 2.5, 0.25, -2, 4, 0.75 to mesh.weights. The cursor `i` moves by 9.
            size_t i = 0;
            for (size_t v = 0; v < vertexCount; ++v) {
                if (i >= vertices.size()) {
                    throw ReadError("weighted mesh too short: " + mesh.getName());
                }
                // Counts and indexes are checked as floats: a huge or NaN one has no int value.
                float counted = vertices[i++];
                // Written as "not in range" because comparisons with NaN are false: the reversed
                // test (below 0 or above the size) would let NaN through.
                if (!(counted >= 0 && counted <= float(vertices.size()))) {
                    throw ReadError("weighted mesh too short: " + mesh.getName());
                }
                int count = int(counted);
                // Checks the whole group at once, so the loop below can read four numbers per bone
                // without testing again. With count 2 and i at 1, a list of 9 numbers passes and
                // one of 8 throws. A count of 0 is accepted and adds no weights.
                if (i + size_t(count) * 4 > vertices.size()) {
                    throw ReadError("weighted mesh too short: " + mesh.getName());
                }
                mesh.bones.push_back(count);
                for (int k = 0; k < count; ++k) {
                    // The valid range comes from data_->bones, which is complete by now because
                    // readBones runs before the skins.
                    if (!(vertices[i] >= 0 && vertices[i] < float(data_->bones.size()))) {
                        throw ReadError("weighted mesh bone out of range: " + mesh.getName());
                    }
                    int bone = int(vertices[i]);
                    mesh.bones.push_back(bone);
                    mesh.weights.push_back(vertices[i + 1] * scale_);
                    mesh.weights.push_back(vertices[i + 2] * scale_);
                    mesh.weights.push_back(vertices[i + 3]);
                    i += 4;
                }
            }
        }
        std::vector<float> triangles = floatArray(json, "triangles");
        if (triangles.size() % 3 != 0) {
            throw ReadError("mesh triangles not in threes: " + mesh.getName());
        }
        for (float t : triangles) {
            // Tested before the narrowing cast, which would otherwise wrap or be undefined. A mesh
            // without uvs has a vertex count of 0, so one triangle index is enough to refuse it.
            if (!(t >= 0 && t < float(vertexCount))) {
                throw ReadError("mesh triangle index out of range: " + mesh.getName());
            }
            mesh.triangles.push_back(static_cast<unsigned short>(t));
        }
        // Runs after regionUVs has been filled and checked.
        mesh.updateUVs();
    }

    // Runs after the last skin is read, so a link may point to a skin that comes later in the
    // file. The parent is searched for in the named skin under the linked mesh's own slot index.
    void resolveLinkedMeshes() {
        for (const auto& link : linked_) {
            Skin* skin = data_->findSkin(link.mesh->skinName);
            if (skin == nullptr) {
                throw ReadError("linked mesh skin not found: " + link.mesh->skinName);
            }
            auto* parent = dynamic_cast<MeshAttachment*>(
                skin->getAttachment(link.slotIndex, link.mesh->parentName));
            // The dynamic_cast gives null both for a missing attachment and for one that is not a
            // mesh. A parent that is itself linked is refused, so the order in which links are
            // resolved does not matter.
            if (parent == nullptr || parent->isLinked()) {
                throw ReadError("linked mesh parent not found: " + link.mesh->parentName);
            }
            link.mesh->setParentMesh(parent);
        }
    }

    // Must run before readAnimations, whose event keys look names up in events_. An entry that is
    // not an object still defines an event, with zero values and an empty string.
    void readEvents(const Value& root) {
        const Value* events = getObject(root, "events");
        if (events == nullptr) {
            return;
        }
        for (const auto& entry : events->GetObject()) {
            auto event = std::make_unique<EventData>();
            event->name.assign(entry.name.GetString(), entry.name.GetStringLength());
            event->intValue = getInt(entry.value, "int", 0);
            event->floatValue = getFloat(entry.value, "float", 0);
            event->stringValue = getString(entry.value, "string", "");
            // Borrowed from the unique_ptr that the next line moves into data_; the EventData
            // itself stays where it is.
            events_[event->name] = event.get();
            data_->events.push_back(std::move(event));
        }
    }

    void readAnimations(const Value& root) {
        const Value* animations = getObject(root, "animations");
        if (animations == nullptr) {
            return;
        }
        for (const auto& entry : animations->GetObject()) {
            std::string name(entry.name.GetString(), entry.name.GetStringLength());
            if (!animationNames_.insert(name).second) {
                throw ReadError("animation named twice: " + name);
            }
            data_->animations.push_back(readAnimation(name, entry.value));
        }
    }

    // Collects timelines for bones, slots, events and draw order, then builds the Animation, whose
    // constructor needs the final duration. Unknown bone or slot names throw, while timeline kinds
    // not handled here are skipped.
    std::unique_ptr<Animation> readAnimation(const std::string& name, const Value& json) {
        if (!json.IsObject()) {
            throw ReadError("animation is not an object: " + name);
        }
        std::vector<std::unique_ptr<AnimationTimeline>> timelines;
        float duration = 0;
        // Each finished timeline passes through here, so the duration ends as the longest one:
        // timelines of 1.2 and 1.5 seconds give 1.5.
        auto keep = [&](std::unique_ptr<AnimationTimeline> timeline) {
            duration = std::max(duration, timeline->getDuration());
            timelines.push_back(std::move(timeline));
        };
        if (const Value* bones = getObject(json, "bones")) {
            for (const auto& boneEntry : bones->GetObject()) {
                std::string boneName(boneEntry.name.GetString(), boneEntry.name.GetStringLength());
                int bone = findBone(boneName);
                if (bone < 0) {
                    throw ReadError("animation bone not found: " + boneName);
                }
                if (!boneEntry.value.IsObject()) {
                    continue;
                }
                for (const auto& timelineEntry : boneEntry.value.GetObject()) {
                    std::string kind(timelineEntry.name.GetString());
                    // Checked before the kind is compared, so even a timeline kind that is skipped
                    // must be a list.
                    const Value& keys = keysOf(timelineEntry.value, kind);
                    if (kind == "rotate") {
                        keep(readRotate(bone, keys));
                    } else if (kind == "translate" || kind == "scale") {
                        keep(readTranslate(bone, keys, kind == "scale"));
                    }
                }
            }
        }
        if (const Value* slots = getObject(json, "slots")) {
            for (const auto& slotEntry : slots->GetObject()) {
                std::string slotName(slotEntry.name.GetString(), slotEntry.name.GetStringLength());
                int slot = findSlot(slotName);
                if (slot < 0) {
                    throw ReadError("animation slot not found: " + slotName);
                }
                if (!slotEntry.value.IsObject()) {
                    continue;
                }
                for (const auto& timelineEntry : slotEntry.value.GetObject()) {
                    std::string kind(timelineEntry.name.GetString());
                    const Value& keys = keysOf(timelineEntry.value, kind);
                    if (kind == "color" || kind == "rgba") {
                        keep(readColor(slot, keys));
                    } else if (kind == "attachment") {
                        keep(readAttachmentKeys(slot, keys));
                    }
                }
            }
        }
        if (const Value* events = getArray(json, "events")) {
            keep(readEventKeys(*events));
        }
        const Value* drawOrder = getArray(json, "drawOrder");
        // The lower-case key is tried only when "drawOrder" is missing or not a list; the two are
        // never merged.
        if (drawOrder == nullptr) {
            drawOrder = getArray(json, "draworder");
        }
        if (drawOrder != nullptr) {
            keep(readDrawOrderKeys(*drawOrder));
        }
        auto animation = std::make_unique<Animation>(name, duration);
        for (auto& timeline : timelines) {
            animation->addTimeline(std::move(timeline));
        }
        return animation;
    }

    std::unique_ptr<AnimationTimeline> readRotate(int bone, const Value& keys) {
        auto timeline = std::make_unique<RotateTimeline>(bone);
        float last = 0;
        for (const auto& key : keys.GetArray()) {
            last = keyTime(key, last);
            // "angle" wins whenever it is present, even if it is not a number and so reads as 0;
            // "value" is used only without it.
            float angle = member(key, "angle") != nullptr ? getFloat(key, "angle", 0)
                                                          : getFloat(key, "value", 0);
            timeline->addFrame(last, angle);
            readCurve(key, *timeline, timeline->times.size() - 1);
        }
        return timeline;
    }

    std::unique_ptr<AnimationTimeline> readTranslate(int bone, const Value& keys, bool scale) {
        auto timeline = std::make_unique<TranslateTimeline>(bone, scale);
        // Translations are lengths, so they take scale_ and a missing axis is 0; scale keys are
        // factors, so they stay as read and a missing axis is 1. With scale_ 0.5, {"x": 20}
        // becomes (10, 0) as a translation, and {"x": 2} becomes (2, 1) as a scale.
        float factor = scale ? 1 : scale_;
        float fallback = scale ? 1 : 0;
        float last = 0;
        for (const auto& key : keys.GetArray()) {
            last = keyTime(key, last);
            timeline->addFrame(last, getFloat(key, "x", fallback) * factor,
                               getFloat(key, "y", fallback) * factor);
            readCurve(key, *timeline, timeline->times.size() - 1);
        }
        return timeline;
    }

    std::unique_ptr<AnimationTimeline> readColor(int slot, const Value& keys) {
        auto timeline = std::make_unique<ColorTimeline>(slot);
        float last = 0;
        for (const auto& key : keys.GetArray()) {
            last = keyTime(key, last);
            // A key without a colour counts as opaque white, not as the slot's setup colour.
            timeline->addFrame(last, getColor(key, "color"));
            readCurve(key, *timeline, timeline->times.size() - 1);
        }
        return timeline;
    }

    std::unique_ptr<AnimationTimeline> readAttachmentKeys(int slot, const Value& keys) {
        auto timeline = std::make_unique<AttachmentTimeline>(slot);
        float last = 0;
        for (const auto& key : keys.GetArray()) {
            last = keyTime(key, last);
            // A JSON null or missing name is stored as an empty string. The name is not looked up
            // in the skins, and no curve is read, since names cannot be blended.
            timeline->addFrame(last, getString(key, "name", ""));
        }
        return timeline;
    }

    // A key lists slots moved from their setup place ("slot", "offset"); the others keep their
    // relative order in the places left.
    std::unique_ptr<AnimationTimeline> readDrawOrderKeys(const Value& keys) {
        auto timeline = std::make_unique<DrawOrderTimeline>();
        int slotCount = int(data_->slots.size());
        float last = 0;
        for (const auto& key : keys.GetArray()) {
            last = keyTime(key, last);
            const Value* offsets = getArray(key, "offsets");
            // Each position will hold the index of the slot drawn there. A key without "offsets"
            // passes this vector on empty, while an empty "offsets" list writes out the full setup
            // order.
            std::vector<int> order;
            if (offsets != nullptr) {
                order.assign(size_t(slotCount), -1);
                std::vector<int> unchanged;
                int original = 0;
                for (const auto& offset : offsets->GetArray()) {
                    int slot = findSlot(getString(offset, "slot", ""));
                    if (slot < 0) {
                        throw ReadError("draw order slot not found");
                    }
                    // Entries must come in rising slot index, because `original` only moves
                    // forward. The same slot listed twice is caught here too, as `original` is
                    // already past it.
                    if (slot < original) {
                        throw ReadError("draw order offsets out of slot order");
                    }
                    while (original < slot) {
                        unchanged.push_back(original++);
                    }
                    // The offset counts from the slot's setup position, which `original` equals at
                    // this point. The place must lie inside the list and still be free.
                    int place = original + getInt(offset, "offset", 0);
                    if (place < 0 || place >= slotCount || order[size_t(place)] != -1) {
                        throw ReadError("draw order offset out of range");
                    }
                    order[size_t(place)] = original++;
                }
                while (original < slotCount) {
                    unchanged.push_back(original++);
                }
                // Filled from the back, so that taking the last unchanged slot each time keeps
                // their relative order. With four slots and slot 2 moved by -2, place 0 gets slot
                // 2 and 0, 1, 3 are left over; the result is 2, 0, 1, 3.
                for (int place = slotCount - 1; place >= 0; --place) {
                    if (order[size_t(place)] == -1) {
                        if (unchanged.empty()) {
                            throw ReadError("draw order offset out of range");
                        }
                        order[size_t(place)] = unchanged.back();
                        unchanged.pop_back();
                    }
                }
            }
            timeline->addFrame(last, std::move(order));
        }
        return timeline;
    }

    std::unique_ptr<AnimationTimeline> readEventKeys(const Value& keys) {
        auto timeline = std::make_unique<EventTimeline>();
        float last = 0;
        for (const auto& key : keys.GetArray()) {
            last = keyTime(key, last);
            std::string name = getString(key, "name", "");
            auto found = events_.find(name);
            const EventData* data = found != events_.end() ? found->second : nullptr;
            // An unknown event is an error rather than a skipped key, since Event needs its data
            // for the defaults below.
            if (data == nullptr) {
                throw ReadError("event not found: " + name);
            }
            Event event;
            // A raw pointer into data_->events, so the timeline's events depend on the
            // SkeletonData that holds them.
            event.data = data;
            event.time = last;
            // A key overrides only the values it gives: if the event has int 5 and float 2, a key
            // with "int": 7 yields 7 and 2.
            event.intValue = getInt(key, "int", data->intValue);
            event.floatValue = getFloat(key, "float", data->floatValue);
            event.stringValue = getString(key, "string", data->stringValue);
            timeline->addFrame(event);
        }
        return timeline;
    }

    // A linked mesh waiting for its parent. The mesh belongs to its skin and is only borrowed
    // here; the slot index is kept because skins cannot be searched by name alone.
    struct Link {
        MeshAttachment* mesh;
        int slotIndex;
    };

    AttachmentLoader* loader_;
    float scale_;
    // Owned here until read() returns it; if a step throws, the partly filled data is destroyed
    // with the Reader.
    std::unique_ptr<SkeletonData> data_;
    std::vector<Link> linked_;
    // This map and the next mirror the positions in data_->bones and data_->slots, so an entry is
    // added together with its push_back.
    std::unordered_map<std::string, int> boneIndex_;
    std::unordered_map<std::string, int> slotIndex_;
    std::unordered_map<std::string, const EventData*> events_;
    std::unordered_set<std::string> animationNames_;
};

}  // namespace

// Returns the finished data, or null with the reason in error_. Text and numbers are copied out of
// the JSON document while reading, so the result does not depend on it after this returns.
std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(const std::string& json) {
    // Clears the message of an earlier failed read, so a success leaves the error empty.
    error_.clear();
    if (loader_ == nullptr) {
        error_ = "no attachment loader";
        return nullptr;
    }
    rapidjson::Document document;
    if (!parseJson(document, json.data(), json.size(), JsonLimits::skeleton(), &error_)) {
        return nullptr;
    }
    try {
        Reader reader(loader_, scale_);
        return reader.read(document);
    } catch (const ReadError& e) {
        error_ = e.what();
    } catch (const std::exception& e) {
        error_ = std::string("cannot read skeleton: ") + e.what();
    }
    return nullptr;
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& file) {
    std::string text = FileUtils::getInstance()->getStringFromFile(file);
    // An empty file and an unreadable one look the same here, so both give this error and the
    // parser is not run.
    if (text.empty()) {
        error_ = "cannot read " + file;
        return nullptr;
    }
    return readSkeletonData(text);
}

}  // namespace engine::skeleton
