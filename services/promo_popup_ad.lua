MakeDialog{
  name = 'advertisement', w = kMax, h = kMax,
  Bitmap{
    name = 'bkgnd', image = '<bkgnd>', x = kCenter, y = kCenter, scale = _promo_Scale(1.0),
    Advertisement{
      w = kMax, h = kMax,
      Text{
        name = 'headline', font = _promo_HeadlineFont, doNotScale = true,
        label = '#' .. GetAdvertisementString('<ad_id>', 'headline'),
        flags = kHAlignCenter + kVAlignTop,
        x = _promo_Scale(<headline.x>), y = _promo_Scale(<headline.y>),
        w = _promo_Scale(<headline.w>), h = _promo_Scale(<headline.h>),
      },
      Text{
        name = 'subline', font = _promo_SublineFont, doNotScale = true,
        label = '#' .. GetAdvertisementString('<ad_id>', 'subline'),
        flags = kHAlignCenter + kVAlignTop,
        x = _promo_Scale(<subline.x>), y = _promo_Scale(<subline.y>),
        w = _promo_Scale(<subline.w>), h = _promo_Scale(<subline.h>),
      },
-- {closebox.begin}
      _promo_Button{
        name = 'close', x = _promo_Scale(<closebox.x>), y = _promo_Scale(<closebox.y>),
        label = 'closebox.label', graphics = { '<closebox.up>', '<closebox.down>' },
        command = function()
          _promo_SubmitMetrics('Cancel_Upsell')
          PopModal('advertisement')
        end,
      },
-- {closebox.end}
-- {close.begin}
      _promo_Button{
        name = 'close', x = _promo_Scale(<close.x>), y = _promo_Scale(<close.y>),
        label = 'close.label', graphics = { '<close.up>', '<close.down>' },
        command = function()
          _promo_SubmitMetrics('Cancel_Upsell')
          PopModal('advertisement')
        end,
      },
-- {close.end}
-- {appstore.begin}
      _promo_Button{
        name = 'appstore', x = _promo_Scale(<appstore.x>), y = _promo_Scale(<appstore.y>),
        label = 'appstore.label', graphics = { '<appstore.up>', '<appstore.down>' },
        command = function()
          _promo_SubmitMetrics('Click_Upsell')
          AdvertisementButton_appstore('<appstore.id>')
          PopModal('advertisement')
        end,
      },
-- {appstore.end}
    },
  },
-- {moregamesiga.begin}
  MoreGamesWidgetIGA{},
-- {moregamesiga.end}
}
_promo_SubmitMetrics('View_Upsell')
RGACloseKeyboard()
