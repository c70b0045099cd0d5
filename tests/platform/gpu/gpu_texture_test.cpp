// Textures of the GPU device layer: upload in each colour format, sampling
// orientation and filters, mip levels, partial updates, staging copies and
// multisample resolves, all checked through read-back pixels.
#include "tests/platform/gpu/gpu_test_rig.h"

namespace {

struct Texels {
    const char* name;
    GpuFormat format;
    std::vector<uint8_t> bytes;  // 2 x 2 texels, row 0 first: red, green / blue, white
    uint32_t pitch;
};

std::vector<uint8_t> Words16(std::initializer_list<uint16_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) {
        bytes.push_back(uint8_t(word & 0xFF));
        bytes.push_back(uint8_t(word >> 8));
    }
    return bytes;
}

const std::vector<Texels>& AllTexels()
{
    static const std::vector<Texels> texels = {
        {"R8G8B8A8",
         GPU_FORMAT_R8G8B8A8_UNORM,
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255},
         8},
        {"B8G8R8A8",
         GPU_FORMAT_B8G8R8A8_UNORM,
         {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255},
         8},
        {"B5G6R5", GPU_FORMAT_B5G6R5_UNORM, Words16({0xF800, 0x07E0, 0x001F, 0xFFFF}), 4},
    };
    return texels;
}

class GpuTextureTest : public GpuTest {
protected:
    std::unique_ptr<GpuTexture2D> MakeTexture(GpuFormat format, uint32_t width, uint32_t height,
                                              const GpuSubresourceData* data, uint32_t levels = 1)
    {
        GpuTexture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.MipLevels = levels;
        desc.Format = format;
        desc.BindFlags = GPU_BIND_SHADER_RESOURCE;
        std::unique_ptr<GpuTexture2D> texture;
        EXPECT_EQ(m_device->CreateTexture2D(desc, data, &texture), GPU_OK);
        return texture;
    }

    // Draws the texture over the whole bound target with the given sampler.
    void DrawTextured(GpuTexture2D* texture, const GpuSamplerDesc& samplerDesc)
    {
        std::unique_ptr<GpuShaderResourceView> view;
        ASSERT_EQ(m_device->CreateShaderResourceView(texture, nullptr, &view), GPU_OK);
        std::unique_ptr<GpuSamplerState> sampler;
        ASSERT_EQ(m_device->CreateSamplerState(samplerDesc, &sampler), GPU_OK);
        GpuShaderResourceView* views[] = {view.get()};
        GpuSamplerState* samplers[] = {sampler.get()};
        m_context->PSSetShaderResources(0, 1, views);
        m_context->PSSetSamplers(0, 1, samplers);
        UseTexturedShaders();
        Draw(FullQuad(kWhite));
    }
};

TEST_F(GpuTextureTest, TexelsReadBackInPlaceForEachFormatAndFilter)
{
    struct Filtering {
        const char* name;
        GpuFilter filter;
        uint32_t targetSize;
        const char* picture;
    };
    // A single-level texture samples with any mip filter; linear sampling at
    // texel centres (a 1:1 draw) gives the texels themselves.
    const Filtering filterings[] = {
        {"point, magnified", GPU_FILTER_MIN_MAG_MIP_POINT, 4, "\nRRGG\nRRGG\nBBWW\nBBWW"},
        {"linear with linear mips, 1:1", GPU_FILTER_MIN_MAG_MIP_LINEAR, 2, "\nRG\nBW"},
    };
    for (const Texels& texels : AllTexels()) {
        for (const Filtering& filtering : filterings) {
            SCOPED_TRACE(std::string(texels.name) + ", " + filtering.name);
            const GpuSubresourceData data{texels.bytes.data(), texels.pitch, 0};
            std::unique_ptr<GpuTexture2D> texture = MakeTexture(texels.format, 2, 2, &data);
            GpuTarget target = MakeTarget(filtering.targetSize, filtering.targetSize);
            Bind(target);
            GpuSamplerDesc sampler;
            sampler.Filter = filtering.filter;
            DrawTextured(texture.get(), sampler);
            EXPECT_EQ(Picture(Read(target.texture), filtering.targetSize), filtering.picture);
        }
    }
}

TEST_F(GpuTextureTest, BlockCompressedTextureSamples)
{
    // One 4 x 4 block: colour 0 red (565), colour 1 black, every index 0.
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const GpuSubresourceData data{block, 8, 0};
    GpuTexture2DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.Format = GPU_FORMAT_BC1_UNORM;
    desc.BindFlags = GPU_BIND_SHADER_RESOURCE;
    std::unique_ptr<GpuTexture2D> texture;
    const GpuResult result = m_device->CreateTexture2D(desc, &data, &texture);
    if (result == GPU_E_INVALIDARG) GTEST_SKIP() << "no block compression on this driver";
    ASSERT_EQ(result, GPU_OK);
    GpuTarget target = MakeTarget(2, 2);
    Bind(target);
    DrawTextured(texture.get(), GpuSamplerDesc{});
    EXPECT_EQ(Read(target.texture), std::vector<uint32_t>(4, kRed));
}

TEST_F(GpuTextureTest, SamplerLevelLimitsPickTheMipLevel)
{
    const uint32_t red[4] = {kRed, kRed, kRed, kRed};
    const uint32_t green = kGreen;
    const GpuSubresourceData levels[2] = {{red, 8, 0}, {&green, 4, 0}};
    std::unique_ptr<GpuTexture2D> texture = MakeTexture(GPU_FORMAT_R8G8B8A8_UNORM, 2, 2, levels, 2);
    struct Case {
        float minLod;
        float maxLod;
        uint32_t colour;
    };
    for (const Case& c : {Case{0.0f, 0.0f, kRed}, Case{1.0f, 1.0f, kGreen}}) {
        SCOPED_TRACE(c.minLod);
        GpuTarget target = MakeTarget(2, 2);
        Bind(target);
        GpuSamplerDesc sampler;
        sampler.Filter = GPU_FILTER_MIN_MAG_MIP_POINT;
        sampler.MinLOD = c.minLod;
        sampler.MaxLOD = c.maxLod;
        DrawTextured(texture.get(), sampler);
        EXPECT_EQ(Read(target.texture), std::vector<uint32_t>(4, c.colour));
    }
}

TEST_F(GpuTextureTest, UpdateSubresourceWritesABoxFromPaddedRows)
{
    GpuTexture2DDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    desc.Format = GPU_FORMAT_R8G8B8A8_UNORM;
    desc.BindFlags = GPU_BIND_RENDER_TARGET | GPU_BIND_SHADER_RESOURCE;
    std::unique_ptr<GpuTexture2D> texture;
    ASSERT_EQ(m_device->CreateTexture2D(desc, nullptr, &texture), GPU_OK);
    std::unique_ptr<GpuRenderTargetView> view;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture.get(), nullptr, &view), GPU_OK);
    float black[4];
    ColourToFloats(kBlack, black);
    m_context->ClearRenderTargetView(view.get(), black);

    struct Case {
        const char* name;
        uint32_t pitch;  // bytes per source row; 12 pads each 2-pixel row by one pixel
    };
    for (const Case& c : {Case{"packed", 8}, Case{"padded by a pixel", 12}, Case{"padded by 2 bytes", 10}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rows(size_t(c.pitch) * 2, 0xEE);
        const uint32_t pixels[4] = {kRed, kGreen, kBlue, kWhite};
        std::memcpy(&rows[0], &pixels[0], 8);
        std::memcpy(&rows[c.pitch], &pixels[2], 8);
        const GpuBox box{1, 2, 0, 3, 4, 1};
        m_context->UpdateSubresource(texture.get(), 0, &box, rows.data(), c.pitch, 0);
        EXPECT_EQ(Picture(Read(texture.get()), 4), "\nKKKK\nKKKK\nKRGK\nKBWK");
    }
}

TEST_F(GpuTextureTest, StagingCopiesMoveRegionsBothWays)
{
    GpuTarget target = MakeTarget(4, 4);
    Bind(target);
    Draw(Quad(-1.0f, 0.0f, 0.0f, 1.0f, 0.5f, kRed));  // top-left 2 x 2

    GpuTexture2DDesc desc;
    desc.Width = 3;
    desc.Height = 3;
    desc.Format = GPU_FORMAT_R8G8B8A8_UNORM;
    desc.Usage = GPU_USAGE_STAGING;
    desc.CPUAccessFlags = GPU_CPU_ACCESS_READ | GPU_CPU_ACCESS_WRITE;
    std::unique_ptr<GpuTexture2D> staging;
    ASSERT_EQ(m_device->CreateTexture2D(desc, nullptr, &staging), GPU_OK);
    // Texture (1, 1)..(3, 3) to staging (1, 0): red, black / black, black below the top-left.
    const GpuBox box{1, 1, 0, 3, 3, 1};
    m_context->CopySubresourceRegion(staging.get(), 0, 1, 0, 0, target.texture, 0, &box);
    GpuMappedSubresource mapped;
    ASSERT_EQ(m_context->Map(staging.get(), 0, GPU_MAP_READ_WRITE, 0, &mapped), GPU_OK);
    EXPECT_EQ(mapped.RowPitch, 12u);
    std::vector<uint32_t> read(9);
    for (uint32_t row = 0; row < 3; ++row)
        std::memcpy(&read[row * 3], static_cast<uint8_t*>(mapped.pData) + row * mapped.RowPitch, 12);
    EXPECT_EQ(read, (std::vector<uint32_t>{0, kRed, kBlack, 0, kBlack, kBlack, 0, 0, 0}));
    // Write green into staging (0, 2) and copy that pixel to the texture's bottom-right.
    std::memcpy(static_cast<uint8_t*>(mapped.pData) + 2 * mapped.RowPitch, &kGreen, 4);
    m_context->Unmap(staging.get(), 0);
    const GpuBox one{0, 2, 0, 1, 3, 1};
    m_context->CopySubresourceRegion(target.texture, 0, 3, 3, 0, staging.get(), 0, &one);
    EXPECT_EQ(Picture(Read(target.texture), 4), "\nRRKK\nRRKK\nKKKK\nKKKG");
}

TEST_F(GpuTextureTest, MultisampledTargetResolvesIntoATexture)
{
    uint32_t levels = 0;
    ASSERT_EQ(m_device->CheckMultisampleQualityLevels(GPU_FORMAT_R8G8B8A8_UNORM, 4, &levels), GPU_OK);
    if (levels == 0) GTEST_SKIP() << "4 samples are not supported here";
    GpuTarget multisampled = MakeTarget(8, 8, true, 4);
    Bind(multisampled);
    // A triangle whose diagonal crosses pixels: edge pixels resolve to a mix.
    const GpuVertex a{-1.0f, -1.0f, 0.5f, kWhite, 0, 0};
    const GpuVertex b{-1.0f, 1.0f, 0.5f, kWhite, 0, 0};
    const GpuVertex c{1.0f, 1.0f, 0.5f, kWhite, 0, 0};
    Draw({a, b, c});
    GpuTarget resolved = MakeTarget(8, 8);
    m_context->ResolveSubresource(resolved.texture, 0, multisampled.texture, 0, GPU_FORMAT_R8G8B8A8_UNORM);
    const std::vector<uint32_t> pixels = Read(resolved.texture);
    // Pixels with row + column 7 straddle the diagonal; fewer lie inside, more outside.
    EXPECT_EQ(pixels[0], kWhite);
    EXPECT_EQ(pixels[7 * 8 + 7], kBlack);
    for (uint32_t row : {0u, 3u, 7u}) {
        const uint32_t edge = Channel(pixels[row * 8 + 7 - row], 0);
        EXPECT_GT(edge, 0u) << row;
        EXPECT_LT(edge, 255u) << row;
    }
}

}  // namespace
